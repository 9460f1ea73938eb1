"""cache-and-shots: the raster cache's entries and folder, screenshots that cannot be written,
SIGTERM during play."""

import contextlib
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
from pathlib import Path

from faults_lib.common import NO_DISPLAY, REPO, Figure, Run, mk, read_store, write_json


def cache_and_shots(game, work):
    """The raster cache and the screenshot writer: only regular files opened (a FIFO never waited
    on), only the cache's own names removed, an entry trusted only for the size its name gives, a
    screenshot not wholly written an error naming the file (exit 1), never written over the store;
    and SIGTERM answered within a second."""
    figure = Figure("cache-and-shots")
    (work / "art").mkdir(exist_ok=True)
    shutil.copy(REPO / "assets" / "scenes" / "sprites" / "coin.svg", work / "art" / "coin.svg")
    scene = write_json(work / "scene.json", {"view": {"logical": [64, 36]}, "objects": [
        {"name": "Thing", "look": {"sprite": "art/coin.svg", "color": "#00ff00", "size": [4, 4]}}]})

    def shoot(name, shot, cache, store=None, limit=60):
        script = write_json(work / f"{name}.json", [{"frames": 1}, {"screenshot": str(shot)}])
        args = ["run", "--scene", scene, "--script", script] + (["--store", store] if store else [])
        cmd = [a + ":max_allocation_size_mb=512" if a.startswith("ASAN_OPTIONS=") else a for a in game.command(args)]
        try:
            p = subprocess.run(cmd, capture_output=True, timeout=limit, stdin=subprocess.DEVNULL,
                               env=dict(os.environ, XDG_CACHE_HOME=str(cache)))
        except subprocess.TimeoutExpired as e:
            return Run(None, "", (e.stderr or b"").decode(errors="replace"))
        return Run(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))

    def filled_cache(name):
        cache = mk(work / name)
        r = shoot(f"{name}-fill", work / f"{name}-fill.png", cache)
        entries = sorted((cache / "boingy" / "rasters").glob("*.raster"))
        return cache, entries, r.trouble() or (None if r.rc == 0 and entries else f"no entry was made: {r.err[:200]}")

    def clean(r, rc=0):
        return r.trouble() or (None if r.rc == rc else f"exit {r.rc}, expected {rc}: {r.err.strip()[:300]}")

    # FIFOs where the entries go: a run and a play each go on as without a cache, and leave them.
    cache, entries, problem = filled_cache("fifo-cache")
    for entry in entries:
        entry.unlink()
        os.mkfifo(entry)
    if problem is None:
        problem = clean(shoot("fifo-run", work / "fifo-run.png", cache))
    figure.record("entries that are FIFOs, with run", problem or (None if all(e.is_fifo() for e in entries) else "removed"))
    play = game.run(["play", "--scene", scene, "--frames", "20"], timeout=60,
                    env=dict(os.environ, XDG_CACHE_HOME=str(cache), XDG_DATA_HOME=str(mk(work / "fifo-data")), **NO_DISPLAY))
    figure.record("entries that are FIFOs, with play", clean(play))

    # A well-formed entry claiming 16384 a side, in a sparse file: ignored, removed and made again.
    cache, entries, problem = filled_cache("huge-cache")
    if problem is None:
        entry = entries[0]
        good = entry.read_bytes()
        with open(entry, "wb") as f:
            f.write(good[:8] + struct.pack("<III", 16384, 16384, struct.unpack("<I", good[16:20])[0]) + good[20:32])
            f.truncate(32 + 4 * 16384 * 16384)
        problem = clean(shoot("huge-run", work / "huge-run.png", cache))
        if problem is None and entry.read_bytes() != good:
            problem = "the entry was not made again at its own size"
    figure.record("an entry claiming 16384x16384", problem)

    # The cache folder a link to a folder of the player's files, over the cache's size: nothing of
    # theirs is removed; a temporary a killed game left is.
    mine = mk(work / "my-files")
    names = ["film.mov", "notes.raster", ".new-draft.txt"]
    for n, name in enumerate(names):
        with open(mine / name, "wb") as f:
            f.truncate(40 << 20)
        os.utime(mine / name, (1000 + n, 1000 + n))
    (mine / ".new-Ab12Z9").write_bytes(b"left by a killed game")
    cache = mk(work / "linked-cache")
    mk(cache / "boingy")
    (cache / "boingy" / "rasters").symlink_to(mine)
    problem = clean(shoot("linked-run", work / "linked-run.png", cache))
    if problem is None and not all((mine / name).exists() and (mine / name).stat().st_size == 40 << 20 for name in names):
        problem = f"the player's files were touched: {sorted(p.name for p in mine.iterdir())}"
    if problem is None and (mine / ".new-Ab12Z9").exists():
        problem = "the temporary left by a killed game is still there"
    figure.record("the cache folder a link to the player's files", problem)

    # Screenshots that cannot be wholly written: exit 1 with a line naming the file; the store intact.
    store = work / "progress.db"
    fifo = work / "shot-fifo.png"
    os.mkfifo(fifo)
    for case, shot in [("a screenshot to /dev/full", Path("/dev/full")), ("a screenshot to a FIFO", fifo),
                       ("a screenshot over the store", store), ("a screenshot over the store's backup", Path(f"{store}.bak"))]:
        r = shoot("shot", shot, mk(work / "shot-cache"), store=store)
        problem = clean(r, rc=1)
        if problem is None and f"the screenshot {shot} was not taken" not in r.err:
            problem = f"no line naming the file: {r.err.strip()[:300]}"
        if problem is None and read_store(store)[0] != "ok":
            problem = "the store was damaged"
        figure.record(case, problem)
    d = Path(tempfile.mkdtemp(dir=work))
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(d)], capture_output=True).returncode:
        figure.unavailable("a screenshot on a full disk", "mounting a tmpfs is not permitted")
    else:
        try:
            with open(d / "filler", "wb") as f, contextlib.suppress(OSError):
                f.write(b"\0" * (64 << 10))
            shot = d / "full.png"
            r = shoot("full", shot, mk(work / "shot-cache"))
            problem = clean(r, rc=1)
            if problem is None and f"the screenshot {shot} was not taken" not in r.err:
                problem = f"no line naming the file: {r.err.strip()[:300]}"
            figure.record("a screenshot on a full disk", problem)
        finally:
            subprocess.run(["umount", str(d)], check=False)

    # SIGTERM while playing: the game ends within a second (the sanitizers' checks at exit aside).
    p = subprocess.Popen(game.command(["play", "--scene", scene, "--frames", "1000000"]), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         env=dict(os.environ, BOINGY_FRAME_STATS="1", XDG_DATA_HOME=str(mk(work / "term-data")),
                                  XDG_CACHE_HOME=str(mk(work / "term-cache")), **NO_DISPLAY))
    first = ""
    while "the first frame is presented" not in first and (line := p.stderr.readline()):
        first += line.decode(errors="replace")
    problem = None if "the first frame is presented" in first else f"the game did not start: {first.strip()[:300]}"
    if problem is None:
        asked = time.monotonic()
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=10)
            took = time.monotonic() - asked
            if took > 2:
                problem = f"ended {took:.1f} s after SIGTERM"
        except subprocess.TimeoutExpired:
            problem = "still running 10 s after SIGTERM"
    if p.poll() is None:
        p.kill()
        p.wait()
    err = first + p.stderr.read().decode(errors="replace")
    if problem is None and (t := Run(p.returncode, "", err).trouble()) and p.returncode != -signal.SIGTERM:
        problem = t
    figure.record("SIGTERM while playing", problem)
    figure.show()
    return figure
