#!/usr/bin/env python3
"""Helpers for scripts/e2e.

  e2e_helper.py button SCENE NAME WIDTH HEIGHT   the window point at the centre of a screen-space
                                                 button, for a window of WIDTH x HEIGHT: "X Y"
  e2e_helper.py store STORE KEY                  checks the store file and prints KEY's value
                                                 (0 when it is not there)
  e2e_helper.py close WINDOW                     asks an X window to close (WM_DELETE_WINDOW), as
                                                 a window manager's close button does
"""

import ctypes
import ctypes.util
import json
import sqlite3
import sys


# Where each anchor measures a screen-space position from: -1 the left or bottom edge, 1 the right or top.
ANCHORS = {"center": (0, 0), "top": (0, 1), "bottom": (0, -1), "left": (-1, 0), "right": (1, 0),
           "top-left": (-1, 1), "top-right": (1, 1), "bottom-left": (-1, -1), "bottom-right": (1, -1)}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def button_point(scene_path, name, window_w, window_h):
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    logical = scene.get("view", {}).get("logical", [1280, 720])
    lw, lh = float(logical[0]), float(logical[1])

    # Depth first, as the scene is loaded: the first object of that name that is a button.
    def walk(objects, chain):
        for obj in objects:
            path = chain + [obj]
            if obj.get("name") == name and "button" in obj:
                return path
            found = walk(obj.get("children", []), path)
            if found:
                return found
        return None

    path = walk(scene.get("objects", []), [])
    if path is None:
        fail(f'{scene_path}: no button named "{name}"')
    target = path[-1]
    if not any(o.get("look", {}).get("screen") for o in path):
        fail(f'{scene_path}: "{name}" is not in screen space')
    if "look" not in target:
        fail(f'{scene_path}: "{name}" has no look, so the pointer cannot press it')
    if not target.get("shown", True):
        fail(f'{scene_path}: "{name}" is not shown at the start')

    # World position = parent's position + parent's scale x local position, down the chain.
    x = y = 0.0
    sx = sy = 1.0
    for obj in path:
        px, py = (obj.get("position", [0, 0]) + [0, 0])[:2]
        x, y = x + sx * px, y + sy * py
        scale = obj.get("scale", [1, 1]) + [1, 1]
        sx, sy = sx * scale[0], sy * scale[1]

    # The screen covers the window: the laid-out rectangle made longer along one side to take the
    # window's shape, then scaled to fill it; the anchor (the nearest one named down the chain) moves
    # the object with its corner or edge of the screen.
    ww, wh = max(window_w, 1), max(window_h, 1)
    if ww * lh > wh * lw:
        scale = wh / lh
        sw, sh = ww / scale, lh
    else:
        scale = ww / lw
        sw, sh = lw, wh / scale
    ax = ay = 0
    for obj in path:
        named = obj.get("look", {}).get("anchor")
        if named is not None:
            if named not in ANCHORS:
                fail(f'{scene_path}: "{obj.get("name")}" has the anchor "{named}", which is none of {", ".join(ANCHORS)}')
            ax, ay = ANCHORS[named]
    x += ax * (sw - lw) / 2
    y += ay * (sh - lh) / 2
    # The screen's origin is its centre, y up.
    wx = (sw / 2 + x) * scale
    wy = (sh / 2 - y) * scale
    print(round(wx), round(wy))


def store_value(store_path, key):
    try:
        db = sqlite3.connect(f"file:{store_path}?mode=rw", uri=True, timeout=2)
        check = db.execute("PRAGMA integrity_check").fetchone()
        if check is None or check[0] != "ok":
            fail(f"{store_path}: integrity check says {check}")
        row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
        db.close()
    except sqlite3.Error as e:
        fail(f"{store_path}: {e}")
    print(row[0] if row else 0)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(window):
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x11 = ctypes.cdll.LoadLibrary(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the display")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        fail("the close message could not be sent")
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main(argv):
    if len(argv) == 6 and argv[1] == "button":
        button_point(argv[2], argv[3], int(argv[4]), int(argv[5]))
    elif len(argv) == 4 and argv[1] == "store":
        store_value(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "close":
        close_window(int(argv[2], 0))
    else:
        fail(__doc__.strip())


if __name__ == "__main__":
    main(sys.argv)
