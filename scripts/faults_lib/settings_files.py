"""The broken and extreme settings files of bad-settings-files."""


from faults_lib.common import OK, deep, parses_as_toml


def settings_cases(short):
    example = ('# The five promo codes.\npromo_codes = ["KXPEARLKX", "TUBERYTUB", "FLAKEFLAKE", "HJGFRUBYX", "WXQZ"]\n'
               'social_url = "https://example.org/boingy"\n')
    cuts = sorted({20, len(example) // 2, len(example) - 3})
    if not short:
        cuts = sorted(set(cuts) | set(range(30, len(example) - 2, 9)))
    cases = {f"the example cut at byte {c}": example[:c] for c in cuts if not parses_as_toml(example[:c])}
    codes = '"A", "B", "C", "D", "E"'
    cases.update({
        "an unknown key": "volume = 3\n",
        "promo_codes a string": 'promo_codes = "KXPEARLKX"\n',
        "promo_codes of four": 'promo_codes = ["A", "B", "C", "D"]\n',
        "promo_codes of six": 'promo_codes = ["A", "B", "C", "D", "E", "F"]\n',
        "a promo code a number": 'promo_codes = ["A", "B", 3, "D", "E"]\n',
        "an empty promo code": 'promo_codes = ["A", "", "C", "D", "E"]\n',
        "five identical promo codes": 'promo_codes = ["SAME", "SAME", "SAME", "SAME", "SAME"]\n',
        "a promo code with a control character": 'promo_codes = ["A", "B\\u0007", "C", "D", "E"]\n',
        "social_url a number": "social_url = 3\n",
        "social_url a table": "[social_url]\nhost = 1\n",
        "a key given twice": f"promo_codes = [{codes}]\npromo_codes = [{codes}]\n",
        "a huge integer": "volume = 99999999999999999999999\n",
        "a huge float as a code": "promo_codes = [1e999, \"B\", \"C\", \"D\", \"E\"]\n",
        "arrays nested 100000 deep": "promo_codes = " + deep(100000) + "\n",
        "inline tables nested 100000 deep": "a = " + "{b = " * 100000 + "1" + "}" * 100000 + "\n",
        "a dotted key 100000 long": "a" + ".a" * 100000 + " = 1\n",
        "a 4 MiB key": "k" * (4 << 20) + " = 1\n",
        "a 4 MiB social_url": 'social_url = "https://example.org/' + "z" * (4 << 20) + '"\n',
        "a 900 KiB promo code": 'promo_codes = ["' + "Q" * (900 << 10) + '", "B", "C", "D", "E"]\n',
        "a promo code longer than the code field takes": 'promo_codes = ["A", "B", "' + "Q" * 65 + '", "D", "E"]\n',
        "a promo code as long as the code field takes, in two-byte characters, valid":
            ('promo_codes = ["' + "\u00e9" * 64 + '", "B", "C", "D", "E"]\n', OK),
        "a promo code with a C1 control character": 'promo_codes = ["A", "B\\u0085", "C", "D", "E"]\n',
        "a file over 1 MiB": "# " + "c" * (2 << 20) + "\n",
        "invalid UTF-8 in a string": b'social_url = "https://example.org/\xff"\n',
        "invalid UTF-8 in a comment": b"# \xc0\xaf\npromo_codes = 1\n",
        "a NUL byte": b'promo_codes = ["A\x00", "B", "C", "D", "E"]\n',
        "not TOML at all": "<html><body>settings</body></html>\n",
        "a JSON file": '{"social_url": "https://example.org"}\n',
    })
    return cases
