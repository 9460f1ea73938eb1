"""What every case family uses: running the game and judging a run, the figures, small file helpers."""

import hashlib
import json
import os
import pwd
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import threading
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent.parent
FIXTURES = REPO / "tests" / "faults"
SCENE = FIXTURES / "keeper.json"

# The keeper with its whole shop wired, as the shop's own scenario tables use it: purchases need
# their buttons.
SHOP_SCENE = REPO / "tests" / "scenes" / "keeper.json"

# A sanitizer report must end the run with a signal, so that it can never pass for an exit code.
SANITIZER_ENV = {
    "ASAN_OPTIONS": "abort_on_error=1:detect_leaks=1:disable_coredump=1",
    "UBSAN_OPTIONS": "abort_on_error=1:halt_on_error=1:print_stacktrace=1",
}
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "ERROR: UndefinedBehaviorSanitizer")

print_lock = threading.Lock()


def say(line=""):
    with print_lock:
        print(line, flush=True)


class Run:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err

    @property
    def signalled(self):
        return self.rc is not None and self.rc < 0

    @property
    def sanitizer(self):
        return any(mark in self.err for mark in SANITIZER_MARKS)

    def trouble(self):
        """Why this run is never acceptable, whatever was expected of it: a signal, a sanitizer
        report, a hang."""
        if self.rc is None:
            return "did not finish in time"
        if self.signalled:
            return f"ended by signal {signal.Signals(-self.rc).name}" + (" (sanitizer report)" if self.sanitizer else "")
        if self.sanitizer:
            return "sanitizer report: " + first_line_with(self.err, SANITIZER_MARKS)
        return None

    def dumps(self):
        return [json.loads(line) for line in self.out.splitlines() if line.startswith("{")]


def first_line_with(text, marks):
    for line in text.splitlines():
        if any(m in line for m in marks):
            return line.strip()
    return text.strip().splitlines()[0] if text.strip() else ""


class Game:
    def __init__(self, exe):
        self.exe = exe

    def command(self, args, user=None, traced=False):
        env = dict(SANITIZER_ENV)
        if traced:
            # LeakSanitizer cannot work under ptrace and would end the run.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        env_args = [f"{k}={v}" for k, v in env.items()]
        cmd = ["env", *env_args, str(self.exe), *[str(a) for a in args]]
        if user:
            cmd = ["runuser", "-u", user, "--", *cmd]
        return cmd

    def run(self, args, user=None, timeout=120, env=None):
        try:
            p = subprocess.run(self.command(args, user), capture_output=True, timeout=timeout, env=env,
                               stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired as e:
            return Run(None, (e.stdout or b"").decode(errors="replace"), (e.stderr or b"").decode(errors="replace"))
        return Run(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))

    def play(self, script, store=None, settings=None, scene=SCENE, **kw):
        args = ["run", "--scene", scene, "--script", script]
        if store is not None:
            args += ["--store", store]
        if settings is not None:
            args += ["--settings", settings]
        return self.run(args, **kw)


def write_json(path, value):
    Path(path).write_text(json.dumps(value))
    return Path(path)


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def read_store(path):
    """(integrity_check answer, {key: value}) read with SQLite directly, or raises."""
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        values = dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()
    return check, values


class Figure:
    # Set by --strict: a case that cannot run here fails rather than being left out with a note.
    strict = False

    def __init__(self, name):
        self.name, self.passed, self.total, self.failures, self.notes = name, 0, 0, [], []

    def record(self, case, problem):
        self.total += 1
        if problem is None:
            self.passed += 1
        else:
            self.failures.append(f"{case}: {problem}")

    def unavailable(self, case, why):
        """A case this machine cannot run, for want of a tool or a permission."""
        if Figure.strict:
            self.record(case, f"cannot be run here: {why}")
        else:
            self.notes.append(f"{case}: not run here: {why}")

    def show(self):
        for f in self.failures:
            say(f"  FAIL {f}")
        for n in self.notes:
            say(f"  note: {n}")
        say(f"{self.name}: {self.passed}/{self.total}")

    @property
    def full(self):
        return self.passed == self.total


# SDL's drivers that need no display, for `boingy play` started only to see it refuse a store.
NO_DISPLAY = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}


def deep(n, open_="[", close="]"):
    return open_ * n + close * n


# A case that is not broken, only extreme: the game must take it in its stride.
OK = "runs"


def parses_as_json(text):
    try:
        json.loads(text)
        return True
    except ValueError:
        return False


def parses_as_toml(text):
    import tomllib
    try:
        tomllib.loads(text)
        return True
    except tomllib.TOMLDecodeError:
        return False


def judge_bad_file(r, path, expect_cycle=False, expect=None):
    if (t := r.trouble()) is not None:
        return t
    if expect == OK:
        return None if r.rc == 0 else f"exit {r.rc}, expected 0: {r.err.strip()[:300]}"
    if expect_cycle:
        if r.rc != 0 or "form a cycle" not in r.err:
            return f"expected the cycle to end with a report; exit {r.rc}: {r.err.strip()[:300]}"
        return None
    if r.rc != 2:
        return f"exit {r.rc}, expected 2: {r.err.strip()[:300]}"
    lines = [line for line in r.err.splitlines() if line.startswith(str(path) + ": ")]
    if not lines:
        return f"no line names the file: {r.err.strip()[:300]}"
    for line in lines:
        place, _, reason = line[len(str(path)) + 2:].partition(": ")
        if not place.strip() or not reason.strip():
            return f"not \"FILE: PLACE: REASON\": {line[:300]}"
    return None


def make_fifo(path):
    if not path.exists():
        os.mkfifo(path)
    return path


def tmpfs_mount_problem():
    """None when a small tmpfs can be mounted here, else why not."""
    with tempfile.TemporaryDirectory() as d:
        p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", d], capture_output=True, text=True)
        if p.returncode:
            return "mounting a tmpfs is not permitted (" + (p.stderr.strip() or f"exit {p.returncode}") + ")"
        subprocess.run(["umount", d], check=False)
        return None


def nobody_problem():
    """None when the game can be run as the user nobody, else why not."""
    if os.geteuid() != 0:
        return "not root, so the game cannot be run as another user"
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        return "there is no user nobody"
    if shutil.which("runuser") is None:
        return "runuser is missing"
    return None


def mk(path):
    path.mkdir(parents=True, exist_ok=True)
    path.chmod(0o755)
    return path
