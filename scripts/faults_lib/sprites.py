"""sprite-paths (sprite paths that leave the scene's folder) and sprite-files (raster bombs and
broken sprite files)."""

import concurrent.futures
import struct
import subprocess
import zlib

from faults_lib.common import REPO, Figure, Run, judge_bad_file, write_json


def sprite_paths(game, work):
    """A sprite named in a scene must lie in the scene's folder: no "..", no absolute path, no
    symbolic link out."""
    figure = Figure("sprite-paths")
    folder = work / "sprite-scene"
    outside = work / "outside"
    (folder / "art").mkdir(parents=True)
    outside.mkdir()
    image = next(iter(sorted((REPO / "assets" / "scenes" / "sprites").glob("*.svg"))), None)
    svg = image.read_bytes() if image else b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>'
    (folder / "art" / "hero.svg").write_bytes(svg)
    (outside / "secret.svg").write_bytes(svg)
    (outside / "secret.png").write_bytes(b"\x89PNG\r\n\x1a\n")
    (folder / "link.svg").symlink_to(outside / "secret.svg")
    (folder / "away").symlink_to(outside, target_is_directory=True)
    (folder / "inside-link.svg").symlink_to(folder / "art" / "hero.svg")
    script = write_json(folder / "script.json", [{"frames": 1}, {"screenshot": str(work / "sprite.png")}])

    def play(sprite):
        scene = {"objects": [{"name": "Thing", "look": {"sprite": sprite, "size": [1, 1]}}]}
        path = write_json(folder / "scene.json", scene)
        return path, game.play(script, scene=path)

    path, r = play("art/hero.svg")
    figure.record("a sprite inside the folder", r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err[:300]}"))
    path, r = play("inside-link.svg")
    figure.record("a link that stays inside the folder",
                  r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err[:300]}"))
    refused = ["../outside/secret.svg", "art/../../outside/secret.svg", str(outside / "secret.svg"), "/etc/passwd",
               "link.svg", "away/secret.svg", "away/secret.png", "art/", "art", "art/hero.svg/..", "~/secret.svg",
               "art/hero.txt", "", "art\\..\\..\\outside\\secret.svg"]
    for sprite in refused:
        path, r = play(sprite)
        problem = judge_bad_file(r, path)
        if problem is None and "look.sprite" not in r.err:
            problem = f"the message does not name the sprite's place: {r.err.strip()[:200]}"
        figure.record(f"sprite {sprite!r}", problem)
    figure.show()
    return figure


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png(width, height, rows=bytes(4096), pixels=True):
    """A PNG of 8-bit RGBA whose pixel data packs `rows` (filter bytes included). By default the
    first 4 KiB of a raster bomb: a few bytes that declare a size, with enough pixel data after them
    for a decoder to make room for the whole image."""
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    if pixels:
        out += png_chunk(b"IDAT", zlib.compress(rows, 9))
    return out + png_chunk(b"IEND", b"")


def sprite_file_cases():
    """Sprite files that must be drawn (True) or refused with a line naming them (False); each is
    the only sprite of a one-object scene that a screenshot draws."""
    small = png(8, 8, b"".join(b"\x00" + b"\x10\x20\x30\xff" * 8 for _ in range(8)))
    side = 4096
    bomb_rows = b"".join(b"\x00" + bytes(side * 4) for _ in range(side))  # 64 MiB of zeros, 65 KiB packed
    bmp = b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 100000, 100000, 1, 32, 0, 0, 0, 0, 0, 0)
    gif = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0xf7, 0, 0)
    jpeg = b"\xff\xd8\xff\xc0\x00\x11\x08" + struct.pack(">HH", 65535, 65535) + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 65535, 65535, 32, 8)
    cases = {
        "a small PNG": ("png", small, True),
        "a 4096x4096 PNG, 64 MiB unpacked from 65 KiB": ("png", png(side, side, bomb_rows), True),
        "a header declaring 20000x20000": ("png", png(20000, 20000), False),
        "a header declaring 100000x100000": ("png", png(100000, 100000), False),
        "a header declaring 2147483647x1": ("png", png(2147483647, 1), False),
        "a header declaring 4294967295x4294967295": ("png", png(4294967295, 4294967295), False),
        "a header declaring 4097x1": ("png", png(4097, 1), False),
        "a header declaring 1x5000": ("png", png(1, 5000), False),
        "a header declaring 0x0": ("png", png(0, 0), False),
        "a header of 4096x4096 and no pixels": ("png", png(side, side, pixels=False), False),
        "a PNG with a damaged header checksum": ("png", small[:29] + bytes([small[29] ^ 0xff]) + small[30:], False),
        "a PNG whose pixels are damaged": ("png", small[:45] + bytes(b ^ 0x5a for b in small[45:60]) + small[60:], False),
        "an empty .png file": ("png", b"", False),
        "a BMP declaring 100000x100000, named .png": ("png", bmp, False),
        "a GIF declaring 65535x65535, named .png": ("png", gif, False),
        "a JPEG declaring 65535x65535, named .png": ("png", jpeg, False),
        "a TGA declaring 65535x65535, named .png": ("png", tga, False),
        "an SVG named .png": ("png", b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>', False),
        "a PNG file of 65 MiB": ("png", small + bytes(65 << 20), False),
        "an empty .svg file": ("svg", b"", False),
        "an .svg file of plain text": ("svg", b"this is not a picture\n", False),
        "an SVG with no size and nothing in it": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg"></svg>', False),
        "an SVG of negative width": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="-5" height="8"><rect width="4" height="4"/></svg>', False),
        "a PNG named .svg": ("svg", small, False),
        "an SVG declaring 1e30 x 1e30": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="1e30" height="1e30"><rect width="1e30" height="1e30" fill="#f00"/></svg>', True),
        "an SVG cut off in a tag": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="4" hei', True),
        "an SVG nested 100000 groups deep": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">' + b"<g>" * 100000 + b'<rect width="4" height="4"/>' + b"</g>" * 100000 + b"</svg>", True),
        # A million segments: drawn, or given up on where they take the rasterizer more than its time.
        "an SVG with 4 MiB of path": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><path d="M0 0' + b" L1 1" * (4 << 18) + b'"/></svg>', None),
        "an SVG with NUL bytes and invalid UTF-8": ("svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">\x00\xff\xfe<rect width="4" height="4"/></svg>', True),
    }
    for cut in (8, 16, 33, 45, len(small) - 12, len(small) - 1):
        cases[f"a small PNG cut to {cut} of its {len(small)} bytes"] = ("png", small[:cut], None)
    return cases


def sprite_files(game, work):
    """Raster bombs and broken sprite files: the game must draw a screenshot of each without a
    sanitizer report, decode no PNG over the 4096-pixel cap, and name each file it refuses; None as
    the expectation takes either a drawing or a refusal (a PNG cut short of its end)."""
    figure = Figure("sprite-files")
    folder = work / "sprite-files"
    (folder / "art").mkdir(parents=True)
    def run(args):
        # A sanitized game may not ask for even 512 MiB at once: a raster over the cap would.
        cmd = [a + ":max_allocation_size_mb=512" if a.startswith("ASAN_OPTIONS=") else a for a in game.command(args)]
        try:
            p = subprocess.run(cmd, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired as e:
            return Run(None, (e.stdout or b"").decode(errors="replace"), (e.stderr or b"").decode(errors="replace"))
        return Run(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))

    def one(item):
        n, (name, (ext, content, drawn)) = item
        sprite = folder / "art" / f"case{n:02d}.{ext}"
        sprite.write_bytes(content)
        scene = write_json(folder / f"case{n:02d}.json", {"view": {"logical": [64, 36]}, "objects": [
            {"name": "Thing", "look": {"sprite": f"art/{sprite.name}", "color": "#00ff00", "size": [4, 4]}}]})
        shot = folder / f"case{n:02d}-shot.png"
        script = write_json(folder / f"case{n:02d}-script.json", [{"frames": 1}, {"screenshot": str(shot)}])
        r = run(["run", "--scene", scene, "--script", script])
        problem = r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err.strip()[:300]}")
        refused = [line for line in r.err.splitlines() if line.startswith(f"boingy: {sprite}: ")]
        if problem is None and not shot.exists():
            problem = "no screenshot was taken"
        if problem is None and drawn is True and refused:
            problem = f"refused: {refused[0][:200]}"
        if problem is None and drawn is False and not refused:
            problem = f"drawn, or refused without a line naming the file: {r.err.strip()[:200]}"
        if problem is None and refused and not refused[0].endswith("; its objects are drawn as filled shapes"):
            problem = f"the line does not say what is drawn instead: {refused[0][:200]}"
        return name, problem

    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        results = list(pool.map(one, enumerate(sprite_file_cases().items())))
    for name, problem in results:
        figure.record(name, problem)
    figure.show()
    return figure
