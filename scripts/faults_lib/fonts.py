"""font-paths: font names that look like paths are never looked up as files."""

import json
import shutil
import subprocess

from faults_lib.common import SCENE, Figure, Run, write_json


def font_paths(game, work):
    figure = Figure("font-paths")
    strace = shutil.which("strace")
    if strace is None:
        figure.unavailable("font names that look like paths", "strace is missing")
    else:
        names = ["../../../../etc/passwd", "/etc/shadow", "../outside.ttf", "fonts/../../x.ttf", "~/.ssh/id_rsa"]
        scene_dir = work / "font-scene"
        scene_dir.mkdir()
        for n, font in enumerate(names):
            scene = json.loads(SCENE.read_text())
            scene["objects"][1]["text"]["font"] = font
            scene["objects"].append({"name": "FontLabel", "text": {"value": "x", "font": font}})
            path = write_json(scene_dir / f"font{n}.json", scene)
            # The screenshot makes the renderer, where there is one, look the fonts up.
            script = write_json(scene_dir / f"font{n}-script.json",
                                [{"frames": 2}, {"screenshot": str(scene_dir / f"font{n}.png")},
                                 {"dump": ["PopLabel.font"]}])
            log = scene_dir / f"font{n}.trace"
            p = subprocess.run([strace, "-f", "-qq", "-s", "4096", "-e", "trace=%file", "-o", str(log),
                                *game.command(["run", "--scene", path, "--script", script], traced=True)],
                               capture_output=True, timeout=120)
            r = Run(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))
            problem = r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err[:200]}")
            touched = [line for line in log.read_text().splitlines() if font.lstrip("./~") in line]
            if problem is None and touched:
                problem = f"a file was looked up by the font's name: {touched[0][:200]}"
            if problem is None and r.dumps()[0]["PopLabel.font"] != font:
                problem = "the font name was not kept as written"
            figure.record(f"font {font!r}", problem)
        figure.notes.append("fonts are names for the renderer to match, never paths: no file is opened by one")
    figure.show()
    return figure
