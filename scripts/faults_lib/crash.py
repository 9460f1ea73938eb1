"""crash-safety: a long play killed with SIGKILL at random moments; the store must hold one of the
states a completed step left."""

import concurrent.futures
import json
import random
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from faults_lib.common import SHOP_SCENE, Figure, Run, mk, read_store, write_json


# What the long play of the crash-safety figure does, in the order it takes them: coin packs, skin
# offers (each bought once: the shop's refresh turns a count above one into one, which the states
# below do not follow), floor rewards, artefacts, a coin and the full save. What each one costs or
# pays, which counters it raises and which keys it stores at once are learnt from the game itself
# (learn_steps), so that no copy of the keeper's key table lives here.
PACKS = ["onehundredinappPurchase", "twohundredinappPurchase", "threehundredinappPurchase", "fourhundredinappPurchase"]
SKINS = ["BuyCatBoingyCover", "BuyCryingYellowGrumpyCover", "BuyCryingMadBoingyCover", "Day6", "Day7", "Day8", "Day9",
         "Day10", "Day1a", "Day2a", "Day3a", "Day4a", "Day5a", "Day6a", "Day7a", "Day8a", "Day9a", "Day10a", "Day11a",
         "Day12a", "BuyGrumpyCover", "BuyGrumpyBlueCover", "BuyGrumpyYellowCover", "BuyCryingBoingyCover",
         "BuyCryingGrumpyCover", "BuyMadBoingyCover"]
FLOORS = ["FloorOneCoins", "Floor2Coins", "Floor3Coins", "Floor4Coins", "Floor5Coins", "Floor6Coins", "Floor7Coins",
          "Floor8Coins", "Floor9Coins"]
MESSAGES = FLOORS + ["getArtefact", "getArtefact1", "Coin", "SavePlayer"]


class Learnt:
    """What one step did to a fresh keeper holding PROBE_COINS: its cost (coins it needs and takes;
    0 for one that pays), the counters it raised (store key -> amount) and the keys it stored at
    once, in order."""

    def __init__(self, cost, raised, stored):
        self.cost, self.raised, self.stored = cost, raised, stored


PROBE_COINS = 100000


def step_of(name):
    if name in MESSAGES:
        return {"send": "MainCamera", "message": name}
    return {"call": f"MainCamera.CurrencySystem.{name}"}


def learn_steps(game, work, jobs):
    """Plays each step of the long play alone, then SavePlayer, and reads what was stored: the keys
    SavePlayer writes ("full save"), every key a step stores, what it costs and what it raises.
    Returns ({name: Learnt}, every key seen, in the order first stored) or raises RuntimeError."""
    start = [{"prefs": {"Coins": PROBE_COINS}}, {"restart": True}, {"frames": 1}, {"dump": ["writes"]}]
    after = [{"send": "MainCamera", "message": "SavePlayer"}, {"dump": ["writes"]}]

    def probe(name):
        steps = [step_of(name), {"dump": ["writes", "@CurrencySystem.coins"]}] if name else []
        script = write_json(work / f"learn-{name or 'nothing'}.json", start + steps + after)
        r = game.play(script, store=work / f"learn-{name or 'nothing'}.db", scene=SHOP_SCENE)
        if r.trouble() or r.rc != 0 or len(r.dumps()) != (3 if name else 2):
            raise RuntimeError(f"learning what {name or 'SavePlayer'} does: exit {r.rc}: {r.err.strip()[:300]}")
        return name, r.dumps()

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = dict(pool.map(probe, [None, *PACKS, *SKINS, *MESSAGES]))
    base = dict(results[None][1]["writes"])
    keys = list(base)
    learnt = {}
    for name in [*PACKS, *SKINS, *MESSAGES]:
        _, at_once, saved = results[name]
        stored = [k for k, _ in at_once["writes"]]
        final = {**dict(saved["writes"]), **dict(at_once["writes"])}
        final["Coins"] = at_once["@CurrencySystem.coins"]
        raised = {k: v - base.get(k, 0) for k, v in final.items() if k != "Coins" and v != base.get(k, 0)}
        paid = final["Coins"] - PROBE_COINS
        learnt[name] = Learnt(max(-paid, 0), {**raised, "Coins": paid}, stored)
        keys += [k for k in stored if k not in keys]
    return learnt, keys


def long_script(blocks, learnt, keys):
    """A long stretch of play and every store state it can leave: one per completed step. Every step
    changes what is stored or what the next SavePlayer will store, so the states are many and each
    can be told from the others."""
    steps = []
    fields = {k: 0 for k in keys}
    stored = {}
    states = [dict(stored)]

    def step(name):
        done = learnt[name]
        steps.append(step_of(name))
        if fields["Coins"] >= done.cost:
            for key, amount in done.raised.items():
                fields[key] += amount
            for key in done.stored:
                stored[key] = fields[key]
        if stored != states[-1]:
            states.append(dict(stored))

    for i in range(blocks):
        step(PACKS[i % len(PACKS)])
        if i % 10 == 5 and i // 10 < len(SKINS):
            step(SKINS[i // 10])
        step(FLOORS[i % len(FLOORS)])
        step("getArtefact" if i % 2 == 0 else "getArtefact1")
        step("Coin")
        if i % 3 != 2:
            step("SavePlayer")
        if i % 5 == 4:
            steps.append({"frames": 2})
        if i % 40 == 39:
            # What was never stored is gone after a restart: the keeper reloads the store.
            steps.append({"restart": True})
            for key in keys:
                fields[key] = stored.get(key, 0)
    return steps, states


def verify_script(keys):
    return [{"dump": [f"prefs.{k}" for k in keys]}]


STORE_TROUBLE = ("not a valid preference store", "moved", "restored", "missing", "could not be saved",
                 "cannot", "can only be read")


def check_after_kill(game, store, verify, states_index):
    """None when the store opens cleanly and holds exactly one of the states; else the problem."""
    r = game.play(verify, store=store, scene=SHOP_SCENE)
    if (t := r.trouble()) is not None:
        return f"the open after the kill {t}", None
    if r.rc != 0:
        return f"the open after the kill exited {r.rc}: {r.err.strip()[:300]}", None
    bad = [line for line in r.err.splitlines() if any(m in line for m in STORE_TROUBLE)]
    if bad:
        return f"the open after the kill reported: {bad[0]}", None
    seen = {k: v for k, v in r.dumps()[0].items() if v is not None}
    seen = {k[len("prefs."):]: v for k, v in seen.items()}
    check, values = read_store(store)
    if check != "ok":
        return f"PRAGMA integrity_check: {check}", None
    if values != seen:
        return f"the game read {seen} but the file holds {values}", None
    index = states_index.get(json.dumps(values, sort_keys=True))
    if index is None:
        return f"the store holds a state no completed step stored: {values}", None
    return None, index


def crash_safety(game, kills, jobs, work, seed):
    figure = Figure("crash-safety")
    try:
        learnt, keys = learn_steps(game, mk(work / "learn"), jobs)
    except RuntimeError as e:
        figure.record("learning what each step of the play does", str(e))
        figure.show()
        return figure
    steps, states = long_script(300, learnt, keys)
    script = write_json(work / "long.json", steps)
    verify = write_json(work / "verify.json", verify_script(keys))
    states_index = {json.dumps(s, sort_keys=True): i for i, s in enumerate(states)}

    # The script itself, played to its end, must leave the last state: otherwise the states above
    # describe some other game, and every kill below would be judged against the wrong list.
    folder = Path(tempfile.mkdtemp(dir=work))
    full = game.play(script, store=folder / "progress.db", scene=SHOP_SCENE)
    problem = full.trouble() or (None if full.rc == 0 else f"exit {full.rc}: {full.err.strip()[:300]}")
    if problem is None:
        _, values = read_store(folder / "progress.db")
        if values != states[-1]:
            problem = f"the whole script left {values}, not the expected last state {states[-1]}"
    if problem is not None:
        figure.record("the script played to its end", problem)
        figure.show()
        return figure

    # How long one run takes with `jobs` of them side by side, as the kills below will run.
    def timed(_):
        d = Path(tempfile.mkdtemp(dir=work))
        start = time.monotonic()
        game.play(script, store=d / "progress.db", scene=SHOP_SCENE)
        return time.monotonic() - start

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        durations = sorted(pool.map(timed, range(jobs)))
    duration = durations[len(durations) // 2]
    figure.notes.append(f"{len(steps)} steps, {len(states)} distinct stored states of {len(keys)} keys learnt from the "
                        f"game, one run takes {duration:.2f} s with {jobs} side by side")

    rng = random.Random(seed)
    moments = [rng.uniform(0.0, duration) for _ in range(kills)]
    landed = {}
    finished_first = [0]
    lock = threading.Lock()

    def one_kill(n):
        moment = moments[n]
        d = Path(tempfile.mkdtemp(dir=work))
        store = d / "progress.db"
        for _ in range(20):
            p = subprocess.Popen(game.command(["run", "--scene", SHOP_SCENE, "--script", script, "--store", store]),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
            time.sleep(moment)
            p.send_signal(signal.SIGKILL)
            _, err = p.communicate()
            if p.returncode == -signal.SIGKILL:
                break
            # The run ended before the kill landed: not a kill. Try again earlier.
            with lock:
                finished_first[0] += 1
            run = Run(p.returncode, "", err.decode(errors="replace"))
            if (t := run.trouble()) is not None or p.returncode != 0:
                return f"kill {n}", f"the unkilled run {t or 'exited ' + str(p.returncode)}", None
            shutil.rmtree(d)
            d.mkdir()
            moment *= 0.8
        else:
            return f"kill {n}", "the run always finished before the kill", None
        problem, index = check_after_kill(game, store, verify, states_index)
        if problem is None:
            shutil.rmtree(d, ignore_errors=True)
        return f"kill {n} at {moment:.3f} s (store kept in {d})", problem, index

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for case, problem, index in pool.map(one_kill, range(kills)):
            figure.record(case, problem)
            if index is not None:
                landed[index] = landed.get(index, 0) + 1
    figure.notes.append(f"the kills left {len(landed)} different states, from state {min(landed, default=0)} to "
                        f"{max(landed, default=0)} of {len(states) - 1}; {finished_first[0]} runs ended before "
                        f"their kill moment and were run again with an earlier one")
    figure.show()
    return figure
