"""social-address: web addresses in the settings, refused or handed to the browser unchanged, and
never to a shell."""

import json
import os

from faults_lib.common import Figure, judge_bad_file, write_json


def social_address(game, work):
    figure = Figure("social-address")
    canary = work / "canary"
    trap = work / "trap"
    trap.mkdir()
    calls = work / "trap-calls"
    # Openers and shells that note any call: none may run while settings are read and a game played.
    for name in ("xdg-open", "sh", "bash", "dash", "sensible-browser", "x-www-browser", "www-browser"):
        p = trap / name
        p.write_text(f'#!/bin/sh\necho "{name} $*" >> "{calls}"\n')
        p.chmod(0o755)
    env = dict(os.environ, PATH=f"{trap}:{os.environ['PATH']}")
    bad = [
        f"https://example.org/;touch {canary}",
        f"https://example.org/$(touch {canary})",
        f"https://example.org/`touch {canary}`",
        f"https://example.org/|touch {canary}",
        f"https://example.org/&touch {canary}",
        f"https://example.org/ && touch {canary}",
        f"https://example.org/'; touch {canary}; '",
        f"https://example.org/\"; touch {canary}; \"",
        f"https://example.org/>{canary}",
        f"https://example.org/<{canary}",
        "https://example.org/\\x",
        "file:///etc/passwd",
        "FILE:///etc/shadow",
        "javascript:alert(1)",
        "JaVaScRiPt:alert(document.cookie)",
        "data:text/html,<script>alert(1)</script>",
        "vbscript:msgbox(1)",
        "ftp://example.org/",
        "mailto:someone@example.org",
        "ssh://example.org",
        "smb://example.org/share",
        "about:blank",
        "chrome://settings",
        "example.org",
        "//example.org",
        "http:/example.org",
        "http://",
        "https://",
        "http://-oProxyCommand=touch%20x/",
        "--help",
        "-e https://example.org",
        " https://example.org",
        "https://exa mple.org",
        "https://example.org/\ttab",
        "https://example.org/\nfile:///etc/passwd",
        "https://example.org/\u00e9",
        "https://\u0435xample.org",
        "https://example.org/" + "a" * 5000,
    ]
    good_script = write_json(work / "safety-script.json", [{"frames": 1}, {"dump": ["browser"]}])
    for n, address in enumerate(bad):
        settings = work / f"social{n:02d}.toml"
        settings.write_text(f"social_url = {json.dumps(address, ensure_ascii=False)}\n")
        r = game.play(good_script, settings=settings, env=env)
        problem = judge_bad_file(r, settings)
        if problem is None and "social_url" not in r.err:
            problem = f"the message does not name social_url: {r.err.strip()[:200]}"
        figure.record(f"social_url {address[:60]!r}", problem)
    # Well-formed web addresses are accepted and the game asks the browser for each as it is, when it
    # has the operation that opens the social page. Characters that a shell would act on are as
    # harmless as letters to an opener that takes the address as one argument: if anything handed
    # these to a shell, the canary would appear.
    good = [
        "https://example.org/boingy?from=game#top",
        "https://example.org/a?b=1&c=2",
        "https://example.org/wiki/Boingy_(game)",
        "https://example.org/it's",
        "https://example.org/%24%28touch%20x%29",
        f"https://example.org/$(touch${{IFS}}{canary})",
        f"https://example.org/;touch${{IFS}}{canary}",
        f"https://example.org/&touch${{IFS}}{canary}&",
        f"https://example.org/'$(touch${{IFS}}{canary})'",
        "https://user:pass@[::1]:8080/a;b=c?d=e,f+g*h!#i/j?k",
    ]
    opener = write_json(work / "social-open.json", [{"frames": 1}, {"call": "MainCamera.CurrencySystem.URL"},
                                                    {"dump": ["browser", "log"]}])
    for n, address in enumerate(good):
        settings = work / f"social-good{n:02d}.toml"
        settings.write_text(f"social_url = {json.dumps(address)}\n")
        r = game.play(opener, settings=settings, env=env)
        problem = r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err[:200]}")
        if problem is None and r.dumps()[-1]["browser"] != [address]:
            problem = f"the browser was asked for {r.dumps()[-1]['browser']}"
        figure.record(f"{address[:60]!r} is accepted and opened as it is", problem)
    problem = None
    if canary.exists():
        problem = "a shell ran a command from an address"
    elif calls.exists():
        problem = "an opener or shell was started: " + calls.read_text().strip()[:200]
    figure.record("no shell or opener ran", problem)
    figure.show()
    return figure
