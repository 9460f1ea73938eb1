"""The broken and extreme scene files of bad-scene-files, and the world-overflow table."""

import json

from faults_lib.common import OK, REPO, SCENE, deep, parses_as_json


def scene_cases(short):
    main = (REPO / "assets" / "scenes" / "main.json").read_text()
    keeper = SCENE.read_text()
    cuts = sorted({1, 2, len(main) // 3, len(main) // 2, len(main) - 2, len(main) - 1})
    if not short:
        cuts = sorted(set(cuts) | set(range(5, len(main) - 1, max(len(main) // 40, 1))))
    cases = {f"main.json cut at byte {c}": main[:c] for c in cuts if not parses_as_json(main[:c])}

    def obj(o):
        return json.dumps({"objects": [o]})

    keeper_obj = json.loads(keeper)["objects"][0]

    def keeper_fields(fields):
        o = json.loads(json.dumps(keeper_obj))
        o["components"][0]["fields"].update(fields)
        return json.dumps({"objects": [o, {"name": "PopLabel", "text": {"value": "0"}},
                                       {"name": "AllCLabel", "text": {"value": "0"}}]})

    long = "x" * (4 << 20)
    cases.update({
        "empty file": "",
        "only whitespace": "  \n\t ",
        "top level an array": "[]",
        "top level a number": "3",
        "objects a string": '{"objects": "all"}',
        "an object a number": '{"objects": [1]}',
        "name a number": obj({"name": 5}),
        "name missing": obj({"position": [0, 0]}),
        "name empty": obj({"name": ""}),
        "name with a dot": obj({"name": "a.b"}),
        "position a string": obj({"name": "A", "position": "0,0"}),
        "position of four": obj({"name": "A", "position": [0, 0, 0, 0]}),
        "shown a string": obj({"name": "A", "shown": "yes"}),
        "children an object": obj({"name": "A", "children": {"name": "B"}}),
        "body type unknown": obj({"name": "A", "body": {"type": "floppy"}}),
        "collider with both shapes": obj({"name": "A", "collider": {"box": [1, 1], "circle": 1}}),
        "collider box negative": obj({"name": "A", "collider": {"box": [-1, 1]}}),
        "text a string": obj({"name": "A", "text": "hello"}),
        "button a number": obj({"name": "A", "button": 7}),
        "button to nothing": obj({"name": "A", "button": "Nobody.CurrencySystem.Coin"}),
        "forward a list": obj({"name": "A", "forward": ["Coin"]}),
        "components an object": obj({"name": "A", "components": {"type": "CurrencySystem"}}),
        "unknown component": obj({"name": "A", "components": [{"type": "NoSuchThing"}]}),
        "integer field a string": keeper_fields({"coins": "many"}),
        "integer field a float": keeper_fields({"coins": 1.5}),
        "label field to nothing": keeper_fields({"Pop": "Nobody"}),
        "label field a number": keeper_fields({"AllC": 3}),
        "physics gravity a string": '{"physics": {"gravity": "down"}, "objects": []}',
        "huge position": obj({"name": "A", "position": [1e300, 0]}),
        "huge integer field": keeper_fields({"coins": 2 ** 31}),
        "huger integer field": keeper_fields({"coins": 2 ** 70}),
        "huge gravity": '{"physics": {"gravity": [0, 1e308]}, "objects": []}',
        "number beyond double": '{"objects": [{"name": "A", "position": [1e400, 0]}]}',
        "negative number beyond double": '{"objects": [{"name": "A", "position": [-1e400, 0]}]}',
        "integer beyond double in a field": keeper.replace('"fields": {', '"fields": {"coins": 1' + "0" * 400 + ", ", 1),
        "objects nested 150 deep": json.dumps({"objects": [nest_children(150)]}),
        "arrays nested 100000 deep": deep(100000),
        "arrays nested 100000 deep as a body type": '{"objects": [{"name": "A", "body": {"type": ' + deep(100000) + "}}]}",
        "arrays nested 100000 deep as gravity": '{"physics": {"gravity": ' + deep(100000) + '}, "objects": []}',
        "arrays nested 100000 deep as a field": keeper.replace('"fields": {', '"fields": {"coins": ' + deep(100000) + ", ", 1),
        "objects nested 100000 deep as JSON": deep(100000, '{"a":', "}").replace('{"a":}', '{"a":1}'),
        "a 4 MiB name with a dot": obj({"name": long + "." + long}),
        "a 4 MiB unknown key": obj({"name": "A", long: 1}),
        "a 4 MiB reference": keeper_fields({"Pop": long}),
        "a 4 MiB unknown component": obj({"name": "A", "components": [{"type": long}]}),
        "a 4 MiB name, valid": (obj({"name": long}), OK),
        "a 4 MiB label text, valid": (obj({"name": "A", "text": {"value": long}}), OK),
        "100000 objects with one name, one referenced": json.dumps(
            {"objects": [{"name": "Twin"}] * 100000 + [{"name": "B", "button": "Twin.CurrencySystem.Coin"}]}),
        "invalid UTF-8 in a name": b'{"objects": [{"name": "A\xff\xfe"}]}',
        "overlong UTF-8 in a name": b'{"objects": [{"name": "\xc0\xaf"}]}',
        "a lone surrogate escape": '{"objects": [{"name": "\\ud800"}]}',
        "a NUL byte, then more": b'{"objects": [{"name": "A"}]}\x00{"more": [',
        "a NUL byte inside a string": b'{"objects": [{"name": "A\x00B"}]}',
        "a UTF-16 file": '{"objects": []}'.encode("utf-16"),
        "a duplicate id": '{"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]}',
    })
    if not short:
        cases["a file over 64 MiB"] = '{"objects": [], "pad": "' + "p" * (65 << 20) + '"}'
    cases.update(world_overflow_cases())
    return cases


def nest_scaled(n, scale, leaf=None):
    node = leaf or {"name": "Leaf", "body": {"type": "dynamic"}, "collider": {"box": [1, 1]}}
    for i in reversed(range(n)):
        node = {"name": f"S{i}", "scale": scale, "children": [node]}
    return node


def world_overflow_cases():
    """Numbers each in range whose composition is not: world positions and scales multiply down the
    tree, and a float overflows into infinity, then infinity times zero into NaN. Box2D asserts on
    either, so each must be an error naming the object, before any body is made."""
    def scene(*objects):
        return json.dumps({"objects": list(objects)})

    at_origin = {"name": "AtOrigin", "position": [0, 0], "body": {"type": "dynamic"}, "collider": {"circle": 0.5}}
    far = {"name": "Far", "position": [9e5, 9e5], "collider": {"box": [1, 1]}}
    return {
        "seven nested objects each scaled a million": scene(nest_scaled(7, [1e6, 1e6])),
        "nested scales overflowing a float, a body at the origin under them (inf x 0 = NaN)":
            scene(nest_scaled(8, [1e6, 1e6], at_origin)),
        "nested negative scales overflowing a float": scene(nest_scaled(8, [-1e6, 1e6])),
        "a hundred nested objects each scaled ten": scene(nest_scaled(100, [10, 10])),
        "nested scales of zero and a million": scene(nest_scaled(6, [0, 1e6])),
        "positions in range that add up beyond it": scene({"name": "A", "position": [9e5, 0], "children": [far]}),
        "a position in range under a scale that takes it beyond": scene(
            {"name": "A", "scale": [1e6, 1e6], "children": [{"name": "B", "position": [2, 0]}]}),
        "a body far away under a million-fold scale": scene(
            {"name": "A", "scale": [1e6, 1], "children": [dict(far, body={"type": "dynamic"})]}),
        "a box sized beyond the world by its scale": scene(
            {"name": "A", "scale": [1e5, 1e5], "children": [{"name": "B", "collider": {"box": [1e6, 1]}}]}),
        "a circle sized beyond the world by its scale": scene(
            {"name": "A", "scale": [1e3, 1e3], "children": [{"name": "B", "collider": {"circle": 1e6}}]}),
        "a collider offset beyond the world by its scale": scene(
            {"name": "A", "scale": [1e3, 1e3], "children": [{"name": "B", "collider": {"box": [1, 1], "offset": [1e6, 0]}}]}),
        "a trigger zone sized beyond the world": scene(
            {"name": "A", "scale": [1e6, 1e6], "collider": {"box": [3, 3], "trigger": True}}),
        "every object at a million exactly, valid": (scene(
            {"name": "A", "position": [5e5, -5e5], "scale": [1e3, 1e3],
             "children": [{"name": "B", "position": [500, -500], "body": {"type": "dynamic"},
                           "collider": {"box": [2e3, 2e3], "offset": [0, 0]}}]}), OK),
    }


def nest_children(n):
    node = {"name": "Leaf"}
    for i in range(n):
        node = {"name": f"N{i}", "children": [node]}
    return node
