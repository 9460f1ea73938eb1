"""bad-scene-files, bad-script-files, bad-settings-files: each broken file gives exit 2 and a
line naming the file, the place and the reason."""

import concurrent.futures

from faults_lib.common import SCENE, Figure, judge_bad_file, make_fifo, nobody_problem, write_json
from faults_lib.scene_files import scene_cases
from faults_lib.script_files import script_cases
from faults_lib.settings_files import settings_cases


def bad_files(game, work, short, jobs):
    figures = []
    good_script = write_json(work / "good-script.json", [{"frames": 2}, {"send": "MainCamera", "message": "Coin"},
                                                         {"dump": ["frame"]}])
    good_settings = work / "good-settings.toml"
    good_settings.write_text('social_url = "https://example.org/boingy"\n')

    def prepare(kind, cases):
        folder = work / f"bad-{kind}"
        folder.mkdir()
        out = []
        for n, (name, content) in enumerate(cases.items()):
            content, expect = content if isinstance(content, tuple) else (content, None)
            path = folder / f"case{n:03d}{'.toml' if kind == 'settings' else '.json'}"
            path.write_bytes(content if isinstance(content, bytes) else content.encode())
            out.append((name, path, expect))
        return out

    kinds = [("scene", scene_cases(short)), ("script", script_cases(short)), ("settings", settings_cases(short))]
    for kind, cases in kinds:
        figure = Figure(f"bad-{kind}-files")
        prepared = prepare(kind, cases)

        def one(item, kind=kind):
            name, path, expect = item
            if kind == "scene":
                r = game.play(good_script, scene=path)
            elif kind == "script":
                r = game.play(path)
            else:
                r = game.play(good_script, settings=path)
            return name, judge_bad_file(r, path, expect=expect)

        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(one, prepared))
        for name, problem in results:
            figure.record(name, problem)

        if kind == "scene":
            # Forwards go by name to whichever object bears it when the message comes, so a cycle
            # can only be known at run time: it must end with a report, not a stack overflow.
            for name, forwards in (("forwards in a cycle of two", [("A", "B"), ("B", "A")]),
                                   ("an object forwarding to itself", [("A", "A")])):
                scene = {"objects": [{"name": a, "forward": {"Coin": b}} for a, b in forwards]}
                path = write_json(work / f"cycle-{len(forwards)}.json", scene)
                script = write_json(work / f"cycle-{len(forwards)}-script.json",
                                    [{"send": "A", "message": "Coin"}, {"dump": ["log"]}])
                r = game.play(script, scene=path)
                figure.record(name, judge_bad_file(r, path, expect_cycle=True))
            # Not regular files.
            for name, path in (("a missing file", work / "no-such-scene.json"), ("a folder", work / "bad-scene"),
                               ("a FIFO", make_fifo(work / "scene.fifo"))):
                r = game.play(good_script, scene=path, timeout=30)
                figure.record(name, judge_bad_file(r, path))
            path = work / "unreadable.json"
            path.write_text(SCENE.read_text())
            path.chmod(0o600)
            unreadable = "a file the player may not read (as nobody)"
            if (nobody := nobody_problem()) is None:
                r = game.play(good_script, scene=path, user="nobody", timeout=30)
                figure.record(unreadable, judge_bad_file(r, path))
            else:
                figure.unavailable(unreadable, nobody)
        if kind == "settings":
            r = game.play(good_script, settings=make_fifo(work / "settings.fifo"), timeout=30)
            figure.record("a FIFO", judge_bad_file(r, work / "settings.fifo"))
        figure.show()
        figures.append(figure)
    return figures
