"""The broken and extreme script files of bad-script-files."""

import json

from faults_lib.common import OK, REPO, deep, parses_as_json


def script_cases(short):
    demo = (REPO / "assets" / "scripts" / "demo.json").read_text()
    cuts = sorted({1, len(demo) // 2, len(demo) - 1})
    if not short:
        cuts = sorted(set(cuts) | set(range(3, len(demo) - 1, max(len(demo) // 30, 1))))
    cases = {f"demo.json cut at byte {c}": demo[:c] for c in cuts if not parses_as_json(demo[:c])}
    long = "y" * (4 << 20)
    cases.update({
        "empty file": "",
        "top level an object": '{"frames": 1}',
        "a step a string": '["frames"]',
        "a step with no verb": "[{}]",
        "an unknown verb": '[{"jump": 1}]',
        "two verbs": '[{"frames": 1, "hold": true}]',
        "frames negative": '[{"frames": -1}]',
        "frames a string": '[{"frames": "10"}]',
        "frames a float": '[{"frames": 1.5}]',
        "frames too many": '[{"frames": 10000001}]',
        "frames huge": '[{"frames": 18446744073709551615}]',
        "frames beyond double": '[{"frames": 1e400}]',
        "hold a number": '[{"hold": 1}]',
        "restart false": '[{"restart": false}]',
        "send without message": '[{"send": "MainCamera"}]',
        "message without send": '[{"frames": 1, "message": "Coin"}]',
        "date not a date": '[{"date": "2023-02-30"}]',
        "prefs a list": '[{"prefs": [1]}]',
        "prefs beyond 32 bits": '[{"prefs": {"Coins": 2147483648}}]',
        "prefs below 32 bits": '[{"prefs": {"Coins": -2147483649}}]',
        "dump not a list": '[{"dump": "frame"}]',
        "dump an empty query": '[{"dump": [""]}]',
        "send to nobody": '[{"send": "Nobody", "message": "Coin"}, {"call": "Nobody.CurrencySystem.Coin"}]',
        "call with no operation": '[{"call": "MainCamera.CurrencySystem.NoSuchOp"}]',
        "press what is no button": '[{"press": "MainCamera"}]',
        "dump of nothing": '[{"dump": ["Nobody.shown"]}]',
        "arrays nested 100000 deep": deep(100000),
        "arrays nested 100000 deep as frames": '[{"frames": ' + deep(100000) + "}]",
        "arrays nested 100000 deep as a date": '[{"date": ' + deep(100000) + "}]",
        "arrays nested 100000 deep as a prefs value": '[{"prefs": {"Coins": ' + deep(100000) + "}}]",
        "arrays nested 100000 deep as a query": '[{"dump": [' + deep(100000) + "]}]",
        "a 4 MiB verb": json.dumps([{long: 1}]),
        "a 4 MiB reference": json.dumps([{"call": long}]),
        "invalid UTF-8": b'[{"send": "Main\xffCamera", "message": "Coin"}]',
        "a lone surrogate escape": '[{"send": "\\udc00", "message": "Coin"}]',
        "a NUL byte, then more": b'[{"frames": 1}]\x00[{"jump": 1}',
        "a 4 MiB object name to send to, valid": (json.dumps([{"send": long, "message": "Coin"}]), OK),
    })
    return cases
