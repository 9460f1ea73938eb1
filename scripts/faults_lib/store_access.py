"""One store, one owner: store-sharing (a second game on the same store), store-paths (what
lies at the store's path) and store-lock (another program holding its write lock)."""

import concurrent.futures
import os
import re
import shutil
import sqlite3
import stat
import subprocess
import threading
import time
from pathlib import Path

from faults_lib.common import NO_DISPLAY, SCENE, SHOP_SCENE, Figure, Run, mk, read_store, write_json
from faults_lib.store_damage import LOST_ONE, leftovers, make_player_store, probe_script


IN_USE = "is in use by another running game"


def in_use_refusal(r, store):
    """None when a launch on a store in use stopped as it must: exit 1, one line naming the store."""
    if (t := r.trouble()) is not None:
        return t
    lines = r.err.strip().splitlines()
    if r.rc != 1 or len(lines) != 1 or f"{store} {IN_USE}" not in lines[0]:
        return f"exit {r.rc}, expected 1 with one line saying {store} is in use: {r.err.strip()[:300]}"
    return None


def store_sharing(game, work, short):
    figure = Figure("store-sharing")

    # A first game earns 8000 coins, half of them before and half after a long stretch of frames;
    # during that stretch a second `run` (earning 50) and a `play` start on the same store.
    d = mk(work / "two-games")
    store = d / "progress.db"
    packs = [{"call": "MainCamera.CurrencySystem.onehundredinappPurchase"}] * 8
    first_script = write_json(d / "first.json", packs + [{"frames": 1500000}] + packs)
    second_script = write_json(d / "second.json", [{"frames": 1}] + [{"send": "MainCamera", "message": "Coin"}] * 50 +
                               [{"send": "MainCamera", "message": "SavePlayer"}])
    first = subprocess.Popen(game.command(["run", "--scene", SHOP_SCENE, "--script", first_script, "--store", store]),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not (d / "progress.db.bak").exists() and first.poll() is None and time.monotonic() < deadline:
        time.sleep(0.02)
    inode = store.stat().st_ino if store.exists() else None
    second = game.play(second_script, store=store, scene=SHOP_SCENE)
    # The same file under another name, in another folder: a lock file of its own beside it.
    alias = mk(work / "two-games-other") / "same.db"
    os.link(store, alias)
    linked = game.play(second_script, store=alias, scene=SHOP_SCENE)
    play = game.run(["play", "--scene", SHOP_SCENE, "--store", store], env=dict(os.environ, **NO_DISPLAY), timeout=60)
    judged_in_time = first.poll() is None
    _, err = first.communicate(timeout=300)
    first_run = Run(first.returncode, "", err.decode(errors="replace"))
    figure.record("a second run on a store in use", in_use_refusal(second, store))
    figure.record("a play on a store in use", in_use_refusal(play, store))
    figure.record("a run on a hard link of a store in use", in_use_refusal(linked, alias))
    problem = first_run.trouble() or (None if first_run.rc == 0 else f"exit {first_run.rc}: {first_run.err.strip()[:300]}")
    if problem is None and not judged_in_time:
        problem = "the first game ended before the others were judged: give it more frames"
    if problem is None:
        check, values = read_store(store)
        if check != "ok" or values.get("Coins") != 8000:
            problem = f"the first game's 8000 coins were not all kept: {check}, Coins {values.get('Coins')}"
        elif store.stat().st_ino != inode or leftovers(d):
            problem = f"the store was replaced or files were left beside it: {leftovers(d)}"
    figure.record("the first game keeps all its coins", problem)

    # Launches that start together on a store that does not exist yet: each either plays or stops
    # at once saying the store is in use; never two at a time, so every pack paid is kept.
    rounds = 3 if short else 20
    launches = 6
    refused = 0
    pack = write_json(work / "one-pack.json", [{"call": "MainCamera.CurrencySystem.onehundredinappPurchase"}])
    for n in range(rounds):
        d = mk(work / f"first-launches-{n}")
        store = d / "progress.db"
        with concurrent.futures.ThreadPoolExecutor(launches) as pool:
            runs = list(pool.map(lambda _: game.play(pack, store=store, scene=SHOP_SCENE), range(launches)))
        problem = None
        played = 0
        for r in runs:
            if "disk I/O error" in r.err:
                problem = f"a launch failed with a disk I/O error: {r.err.strip()[:300]}"
            elif r.rc == 0 and r.trouble() is None:
                played += 1
            elif (problem := in_use_refusal(r, store)) is None:
                refused += 1
            if problem:
                break
        if problem is None:
            check, values = read_store(store)
            if played == 0:
                problem = "no launch played"
            elif check != "ok" or values.get("Coins") != 500 * played:
                problem = f"{played} launches played but the store holds {check}, Coins {values.get('Coins')}"
            elif leftovers(d):
                problem = f"files were left beside the store: {leftovers(d)}"
        figure.record(f"{launches} first launches at once, round {n + 1}", problem)
    figure.notes.append(f"of {launches * rounds} launches started {launches} at a time, {refused} found the store in use")

    figure.show()
    return figure


def snapshot(folder):
    """Everything under `folder` as lstat sees it, links' targets included, opening nothing."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            p = Path(root) / name
            st = os.lstat(p)
            seen[str(p.relative_to(folder))] = (st.st_mode, st.st_ino, st.st_rdev, st.st_size,
                                                os.readlink(p) if p.is_symlink() else None)
    return seen


def make_socket(path):
    import socket
    with socket.socket(socket.AF_UNIX) as sock:
        sock.bind(str(path))


def store_paths(game, work):
    figure = Figure("store-paths")
    probe = probe_script(work)
    player_dir = work / "player"
    good, progress = make_player_store(game, player_dir, work)

    def fifo(p):
        os.mkfifo(p)

    def folder(p):
        p.mkdir()
        (p / "keep").write_text("the player's")

    def device(kind, number):
        # A device node of our own in the case's folder: the machine's own devices are never used.
        return lambda p: os.mknod(p, kind | 0o600, number)

    def link(target, make_target=None):
        def make(p):
            if make_target:
                make_target(p.parent / target)
            os.symlink(target, p)
        return make

    def looped(p):
        os.symlink("other.db", p)
        os.symlink(p.name, p.parent / "other.db")

    def beside(suffix, make):
        def make_both(p):
            shutil.copy(good, p)
            make(Path(str(p) + suffix))
        return make_both

    # What stands at the store's path, what the message must name (the path when None) and say.
    refused = [
        ("a FIFO", fifo, None, "is a FIFO"),
        ("a folder", folder, None, "is a folder"),
        ("a unix socket", make_socket, None, "is a socket"),
        ("a character device (a null device of our own)", device(stat.S_IFCHR, os.makedev(1, 3)), None,
         "is a character device"),
        ("a block device of our own", device(stat.S_IFBLK, os.makedev(7, 0)), None, "is a block device"),
        ("a symbolic link to a FIFO", link("pipe", fifo), "pipe", "is a FIFO"),
        ("a dangling symbolic link into a missing folder", link("gone/progress.db"), "gone/progress.db",
         "whose folder does not exist"),
        ("a loop of symbolic links", looped, None, "symbolic links"),
        ("a FIFO as its WAL file", beside("-wal", fifo), "progress.db-wal", "is a FIFO"),
        ("a folder as its backup", beside(".bak", folder), "progress.db.bak", "is a folder"),
    ]
    for n, (name, make, named, says) in enumerate(refused):
        d = mk(work / f"refused-{n}")
        store = d / "progress.db"
        try:
            make(store)
        except (OSError, PermissionError) as e:
            figure.unavailable(f"{name} (run)", f"it cannot be made ({e})")
            continue
        before = snapshot(d)
        commands = [("run", lambda: game.play(probe, store=store, timeout=30))]
        if name == "a FIFO":
            commands.append(("play", lambda: game.run(["play", "--scene", SCENE, "--store", store],
                                                      env=dict(os.environ, **NO_DISPLAY), timeout=30)))
        for command, launch in commands:
            r = launch()
            problem = r.trouble()
            wanted = str(d / named) if named else str(store)
            if problem is None and (r.rc != 1 or wanted not in r.err or says not in r.err
                                    or len(r.err.strip().splitlines()) != 1):
                problem = f"exit {r.rc}, expected 1 with one line naming {wanted} ({says!r}): {r.err.strip()[:300]}"
            if problem is None and snapshot(d) != before:
                problem = "the folder changed"
            figure.record(f"{name} ({command})", problem)

    # Links are followed: the file the link leads to is the store, its other files lie beside that
    # file, and the link stays the same link.
    def followed(name, target_dir, make_target, expect_coins, phrases):
        d = mk(work / f"link-{re.sub(r'[^a-z]+', '-', name)}")
        links = mk(d / "links")
        real = d / target_dir
        if make_target:
            make_target(real)
        store = links / "progress.db"
        written = f"../{target_dir}/progress.db"
        os.symlink(written, store)
        r = game.play(probe, store=store, timeout=60)
        problem = r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err.strip()[:300]}")
        if problem is None:
            shown = r.dumps()[0]["prefs.Coins"]
            missing = [ph for ph in phrases if ph not in r.err]
            if shown != expect_coins:
                problem = f"the game started with Coins {shown}, expected {expect_coins}"
            elif missing:
                problem = f"stderr does not say {missing[0]!r}: {r.err.strip()[:300]}"
            elif not store.is_symlink() or os.readlink(store) != written:
                problem = "the link was replaced"
            elif sorted(p.name for p in links.iterdir()) != ["progress.db"]:
                problem = f"files appeared beside the link: {sorted(p.name for p in links.iterdir())}"
            elif not (real / "progress.db.bak").exists():
                problem = "no backup beside the file the link leads to"
            else:
                check, values = read_store(real / "progress.db")
                if check != "ok" or values.get("Coins") != (expect_coins or 0) + 500:
                    problem = f"the pack did not reach the file the link leads to: {check}, {values.get('Coins')}"
        figure.record(name, problem)

    def copy_player(real):
        real.mkdir()
        shutil.copy(good, real / "progress.db")
        shutil.copy(player_dir / "progress.db.bak", real / "progress.db.bak")

    def damaged_player(real):
        copy_player(real)
        (real / "progress.db").write_bytes(b"not a store" * 100)

    followed("a symbolic link to a store", "real", copy_player, progress["Coins"], [])
    followed("a dangling symbolic link whose folder exists", "empty", lambda real: real.mkdir(), None, [])
    followed("a symbolic link to a damaged store", "real", damaged_player, progress["Coins"],
             ["is not a valid preference store", "restored the backup"])
    figure.show()
    return figure


class ForeignLock:
    """Another program holding the store's write lock, as the sqlite3 tool in BEGIN EXCLUSIVE does,
    from its start until release()."""

    def __init__(self, store):
        # Released from a timer's thread while the game runs.
        self.db = sqlite3.connect(store, isolation_level=None, timeout=5, check_same_thread=False)
        self.db.execute("BEGIN EXCLUSIVE")

    def release(self):
        if self.db.in_transaction:
            self.db.execute("ROLLBACK")

    def close(self):
        self.release()
        self.db.close()


def store_lock(game, work):
    figure = Figure("store-lock")
    probe = probe_script(work)
    player_dir = work / "player"
    good, progress = make_player_store(game, player_dir, work)
    bought = progress["Coins"] + 500

    def case(name):
        d = mk(work / re.sub(r"[^a-z0-9]+", "-", name))
        shutil.copy(good, d / "progress.db")
        return d / "progress.db"

    # Held through the whole run: every commit fails, the quit waits and fails too; the player is
    # told the change is held in memory, then that it is lost, and the run exits 1.
    store = case("held")
    lock = ForeignLock(store)
    try:
        r = game.play(probe, store=store, timeout=60)
    finally:
        lock.close()
    problem = r.trouble()
    if problem is None and r.rc != 1:
        problem = f"exit {r.rc}, expected 1: {r.err.strip()[:300]}"
    for phrase in ("held in memory and saving will be retried",
                   f"{store}: progress could not be saved: {LOST_ONE} (Coins = {bought})"):
        if problem is None and phrase not in r.err:
            problem = f"stderr does not say \"{phrase}\": {r.err.strip()[:300]}"
    if problem is None and "is kept" in r.err:
        problem = "stderr says the progress is kept"
    if problem is None and read_store(store) != ("ok", {**read_store(good)[1]}):
        problem = f"the store changed: {read_store(store)}"
    figure.record("an exclusive lock held through the run: exit 1, saying what is lost", problem)

    # Released while the game runs or waits at its quit: everything is saved.
    for hold in (0.5, 1.5):
        store = case(f"released after {hold}")
        lock = ForeignLock(store)
        timer = threading.Timer(hold, lock.release)
        timer.start()
        try:
            r = game.play(probe, store=store, timeout=60)
        finally:
            timer.join()
            lock.close()
        problem = r.trouble() or (None if r.rc == 0 else f"exit {r.rc}: {r.err.strip()[:300]}")
        if problem is None:
            check, values = read_store(store)
            if check != "ok" or values.get("Coins") != bought:
                problem = f"the store holds {check}, Coins {values.get('Coins')}, expected {bought}"
        figure.record(f"an exclusive lock released after {hold} s: everything saved", problem)
    figure.show()
    return figure
