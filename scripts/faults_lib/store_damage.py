"""damaged-store: damaged, missing, unwritable and full-disk stores, with and without a backup."""

import contextlib
import os
import pwd
import random
import re
import shutil
import sqlite3
import subprocess
import tempfile
from pathlib import Path

from faults_lib.common import Figure, mk, nobody_problem, read_store, sha256, write_json


def make_player_store(game, folder, work):
    """A store the game wrote, holding some progress, with the backup the next launch makes."""
    folder.mkdir(parents=True, exist_ok=True)
    store = folder / "progress.db"
    progress = {"Coins": 4321, "Grumpy": 1, "GoldBoingy": 1, "CastleTheme": 1}
    for script in ([{"prefs": progress}], []):
        r = game.play(write_json(work / "make.json", script), store=store)
        if r.rc != 0 or r.trouble():
            raise RuntimeError(f"cannot make a player's store: {r.err.strip()[:300]}")
    return store, progress


def probe_script(work):
    # What the player sees, then one save attempt (a coin pack stores the balance at once).
    return write_json(work / "probe.json", [
        {"dump": ["prefs.Coins", "prefs.Grumpy"]},
        {"call": "MainCamera.CurrencySystem.onehundredinappPurchase"},
        {"dump": ["prefs.Coins", "log"]},
    ])


def broken_files(folder):
    return sorted(p for p in folder.iterdir() if ".broken-" in p.name)


def damaged_stores(game, work, disk, short, mount_problem):
    figure = Figure("damaged-store")
    probe = probe_script(work)
    template_dir = work / "template"
    good, progress = make_player_store(game, template_dir, work)
    good_bytes = good.read_bytes()
    backup_bytes = (template_dir / "progress.db.bak").read_bytes()
    rng = random.Random(7)

    def fresh_case(name):
        d = work / "stores" / name
        d.mkdir(parents=True)
        return d, d / "progress.db"

    def opened(r, expect_coins, phrases, case_store, rc=0):
        """Common judgement of a run that must start: exit `rc`, the phrases on stderr, the coins."""
        if (t := r.trouble()) is not None:
            return t
        if r.rc != rc:
            return f"exit {r.rc}: {r.err.strip()[:300]}"
        for phrase in phrases:
            if phrase not in r.err:
                return f"stderr does not say \"{phrase}\": {r.err.strip()[:300]}"
        if str(case_store) not in r.err and phrases:
            return "stderr does not name the store"
        first = r.dumps()[0]
        if first["prefs.Coins"] != expect_coins:
            return f"the game started with Coins {first['prefs.Coins']}, expected {expect_coins}"
        return None

    def kept_aside(folder, original, count=1):
        """The bytes the player had must still be there, in a file set aside."""
        aside = broken_files(folder)
        if not any(p.read_bytes() == original for p in aside):
            return f"the damaged file's bytes were not kept (set aside: {[p.name for p in aside]})"
        if len(aside) < count:
            return f"{count} files should have been set aside, found {len(aside)}"
        return None

    # A damaged file beside a backup (or not): set aside byte for byte, the backup restored.
    damaged = {
        "garbage": lambda: bytes(rng.randrange(256) for _ in range(4096)),
        "garbage with an SQLite header": lambda: good_bytes[:100] + bytes(rng.randrange(256) for _ in range(4000)),
        "truncated to half": lambda: good_bytes[: len(good_bytes) // 2],
        "truncated to 100 bytes": lambda: good_bytes[:100],
        "empty": lambda: b"",
        "another program's database": None,
    }
    rounds = 1 if short else 3
    for kind, make in damaged.items():
        for with_backup in (True, False):
            for n in range(rounds if kind.startswith("garbage") else 1):
                name = f"{kind}, {'with' if with_backup else 'no'} backup" + (f" #{n + 1}" if n else "")
                d, store = fresh_case(re.sub(r"\W+", "-", name))
                if make is None:
                    db = sqlite3.connect(store)
                    db.execute("CREATE TABLE users(name TEXT, email TEXT)")
                    db.execute("INSERT INTO users VALUES('someone', 'someone@example.org')")
                    db.commit()
                    db.close()
                    original = store.read_bytes()
                else:
                    original = make()
                    store.write_bytes(original)
                if with_backup:
                    (d / "progress.db.bak").write_bytes(backup_bytes)
                r = game.play(probe, store=store)
                expect = progress["Coins"] if with_backup else None
                phrases = ["is not a valid preference store", "moved it to"]
                phrases.append("restored the backup" if with_backup else "there is no backup")
                problem = opened(r, expect, phrases, store) or kept_aside(d, original)
                figure.record(name, problem)

    # Both the file and its backup damaged: both set aside, a fresh start.
    d, store = fresh_case("both-damaged")
    garbage = bytes(rng.randrange(256) for _ in range(4096))
    store.write_bytes(garbage)
    (d / "progress.db.bak").write_bytes(garbage[::-1])
    r = game.play(probe, store=store)
    problem = opened(r, None, ["is not a valid preference store", "is not usable either"], store)
    if problem is None:
        aside = [p.read_bytes() for p in broken_files(d)]
        if garbage not in aside or garbage[::-1] not in aside:
            problem = "the file and its backup were not both kept"
    figure.record("store and backup both damaged", problem)

    # The file gone, its backup left: the backup comes back.
    d, store = fresh_case("missing")
    (d / "progress.db.bak").write_bytes(backup_bytes)
    r = game.play(probe, store=store)
    figure.record("store missing, backup present", opened(r, progress["Coins"], ["is missing", "restored the backup"], store))

    # A folder where the store should be: the game stops and the folder is left as it was.
    d, store = fresh_case("folder")
    store.mkdir()
    (store / "keep").write_text("the player's")
    r = game.play(probe, store=store)
    problem = r.trouble() or (None if r.rc == 1 and str(store) in r.err else f"exit {r.rc}: {r.err.strip()[:300]}")
    if problem is None and (store / "keep").read_text() != "the player's":
        problem = "the folder's contents changed"
    figure.record("a folder at the store's path", problem)

    # Read-only store: the progress is shown, the coin pack bought cannot be saved, and the quit
    # says it is lost, with exit 1.
    def read_only_judgement(r, store, before):
        problem = opened(r, progress["Coins"], ["can only be read", "could not be saved", LOST_ONE], store, rc=1)
        if problem is None and sha256(store) != before:
            problem = "the read-only file changed"
        return problem

    # chattr +i needs a file system that keeps the flag (a tmpfs may not): the work folder's, or
    # failing that the build folder's, which lies on the disk.
    immutable = "read-only store (chattr +i, refused even to root)"
    tried = []
    for place in (work / "stores" / "immutable", disk / "immutable"):
        shutil.rmtree(place, ignore_errors=True)
        mk(place)
        store = place / "progress.db"
        shutil.copy(good, store)
        before = sha256(store)
        made = subprocess.run(["chattr", "+i", str(store)], capture_output=True, text=True)
        if made.returncode != 0:
            tried.append(f"{place}: {(made.stderr or 'chattr failed').strip()}")
            continue
        try:
            r = game.play(probe, store=store)
        finally:
            subprocess.run(["chattr", "-i", str(store)], check=True)
        figure.record(immutable, read_only_judgement(r, store, before))
        break
    else:
        figure.unavailable(immutable, "chattr +i works in neither folder (" + "; ".join(tried) + ")")

    as_nobody = ["read-only store (as nobody: file 0644 root)",
                 "store in a read-only folder (as nobody: folder 0755 root, file theirs)",
                 "no store yet, read-only folder (as nobody)"]
    nobody = nobody_problem()
    if nobody is None:
        def nobody_case(name):
            d, store = fresh_case(name)
            d.chmod(0o755)
            for p in (work, work / "stores"):
                p.chmod(0o755)
            return d, store

        d, store = nobody_case("read-only-file")
        shutil.copy(good, store)
        store.chmod(0o644)
        before = sha256(store)
        r = game.play(probe, store=store, user="nobody")
        figure.record(as_nobody[0], read_only_judgement(r, store, before))

        d, store = nobody_case("read-only-folder")
        shutil.copy(good, store)
        os.chown(store, pwd.getpwnam("nobody").pw_uid, -1)
        before = sha256(store)
        r = game.play(probe, store=store, user="nobody")
        problem = read_only_judgement(r, store, before)
        figure.record(as_nobody[1], problem)

        d, store = nobody_case("read-only-folder-no-store")
        r = game.play(probe, store=store, user="nobody")
        problem = r.trouble() or (None if r.rc == 1 and str(store) in r.err and "cannot" in r.err
                                  else f"exit {r.rc}: {r.err.strip()[:300]}")
        if problem is None and any(d.iterdir()):
            problem = f"files appeared: {[p.name for p in d.iterdir()]}"
        figure.record(as_nobody[2], problem)
    else:
        for case in as_nobody:
            figure.unavailable(case, nobody)

    # Full disk: a 64 KiB tmpfs, filled up before the launch, or filled but for a few KiB so that
    # the launch works and the saves run out of room.
    for room_kib, name in ((0, "full disk at launch"), (8, "disk fills up during play")):
        if mount_problem is None:
            figure.record(name, full_disk_case(game, work, probe, good, backup_bytes, progress, room_kib))
        else:
            figure.unavailable(name, mount_problem)

    figure.show()
    return figure


def full_disk_case(game, work, probe, good, backup_bytes, progress, room_kib):
    d = Path(tempfile.mkdtemp(dir=work))
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(d)], capture_output=True).returncode:
        return "mount failed"
    try:
        store = d / "progress.db"
        shutil.copy(good, store)
        (d / "progress.db.bak").write_bytes(backup_bytes)
        free_kib = shutil.disk_usage(d).free // 1024
        # SQLite's shared-memory index takes 32 KiB at the launch; leave room beyond it, or none.
        filler_kib = free_kib if room_kib == 0 else max(free_kib - 32 - room_kib, 0)
        with open(d / "filler", "wb") as f:
            with contextlib.suppress(OSError):
                f.write(b"\0" * filler_kib * 1024)
        r = game.play(probe, store=store)
        if (t := r.trouble()) is not None:
            return t
        if r.rc not in (0, 1):
            return f"exit {r.rc}: {r.err.strip()[:300]}"
        if str(store) not in r.err or not re.search(r"full|I/O error|could not be saved|cannot", r.err):
            return f"no clear message: {r.err.strip()[:300]}"
        if r.rc == 0 and r.dumps()[0]["prefs.Coins"] != progress["Coins"]:
            return "the game did not show the stored progress"
        if leftovers(d):
            return f"files were left beside the store: {leftovers(d)}"
        (d / "filler").unlink()
        check, values = read_store(store)
        if check != "ok":
            return f"after freeing the disk, PRAGMA integrity_check: {check}"
        # The balance may hold any completed save: the stored one plus whole 500-coin packs.
        coins = values.get("Coins")
        if coins is None or coins < progress["Coins"] or (coins - progress["Coins"]) % 500:
            return f"after freeing the disk the store holds Coins {coins}"
        for key, value in progress.items():
            if key != "Coins" and values.get(key) != value:
                return f"after freeing the disk {key} is {values.get(key)}, was {value}"
        check, values = read_store(d / "progress.db.bak")
        if check != "ok" or values.get("Coins") != progress["Coins"]:
            return f"the backup was damaged: {check} {values}"
        after = game.play(probe, store=store)
        if after.trouble() or after.rc != 0 or "not a valid" in after.err:
            return f"the launch after freeing the disk: exit {after.rc}: {after.err.strip()[:300]}"
        return None
    finally:
        subprocess.run(["umount", str(d)], check=False)


def leftovers(folder):
    """Files a launch must never leave: temporary copies, and anything set aside from a sound store."""
    return sorted(p.name for p in folder.iterdir() if p.name.endswith((".new", ".new-journal")) or ".broken-" in p.name)


LOST_ONE = "1 value was not written and is lost"
