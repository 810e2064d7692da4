#!/usr/bin/env python3
"""Measures the combat program as a player's terminal sees it.

The real `combat` binary runs in a pseudo-terminal of 80 by 25 with
TERM=xterm-256color, started in a folder of hand-off files written for a fixed
character. Between keys the driver reads everything the program writes until
the program has taken the key and waits for the next one (it has slept again
and sits in poll() on its input with no time-out, and nothing more is on the
way). The bytes go through a small
terminal emulator (vt.py), so that each key's output can be set beside the
least that its change of screen needs.

Measured:
  1. bytes per key: the first full encounter screen, the announcement taken
     away, a key that is no command, a melee exchange, a kill, the next
     encounter after it, Enter with no enemy;
  2. memory: peak resident memory of the combat game code (combat_bench) after
     100, 1000 and 100,000 encounters; of the real program in the terminal
     at its first, 100th and 1000th encounter; heap allocations per
     command-loop pass (an operator new that counts, and callgrind's count of
     the allocator's calls in the real program);
  3. start-up: from the start to the last byte of the first full frame,
     beside a bare ncurses program's start to its last byte, in pairs;
  4. instructions per command-loop pass, counted by callgrind.

The enemy depends on the clock, so every run meets other enemies; the driver
takes whatever comes, keeps every sample, and reports the median and the
worst case.
"""

import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no cache folder in the source tree
import least  # noqa: E402
import vt  # noqa: E402

ROWS, COLS = 25, 80
TOKEN = "/KV_COMBAT"
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}

# --- the hand-off files of a fixed character ---


def items(*values):
    return ",".join(f'"{v}"' if isinstance(v, str) else str(v) for v in values)


def write_hand_off(folder, max_attack, enemy_misses=False):
    """A level-1 sorcerer (so that the spell pages come up) with HP to last
    any run; the launcher's three files, laid as the launcher lays them
    before a fight: GAMEDATA.TMP a second name of GAMEDATA.KEP, and
    CHARACTR.BAK's file also named CHARACTR.KEP."""
    switches = ["ON" if enemy_misses else "OFF"] + ["OFF"] * 10
    files = {
        "VORNAL1.CFG": [items("VORNAL", "2"), items("1.01")],
        "GAMEDATA.KEP": [items("/", "G2", "G3", "G4"), items(*switches)],
        "CHARACTR.BAK": [
            items("ARWEN"),
            items("SORCERER", 1),
            items(0, 100),
            items(999999, 999999),
            items(3000, 3000),
            items(10, 8, 9, 7),
            items("OAK STAFF", 12, max_attack),
            items("2", "/", "G3"),
            items(*switches),
        ],
    }
    for name, lines in files.items():
        # As the launcher writes them: a new file flushed and renamed over
        # the old one. (Written over in place, the file would still be on
        # its way to the disk when combat deletes it, and the delete would
        # wait for that.)
        temporary = os.path.join(folder, "." + name + ".tmp")
        with open(temporary, "wb") as out:
            out.write("".join(line + "\r\n" for line in lines).encode("ascii"))
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, os.path.join(folder, name))
    for name, second in (("GAMEDATA.KEP", "GAMEDATA.TMP"), ("CHARACTR.BAK", "CHARACTR.KEP")):
        temporary = os.path.join(folder, "." + second + ".tmp")
        os.link(os.path.join(folder, name), temporary)
        os.replace(temporary, os.path.join(folder, second))


# --- a program in a pseudo-terminal ---

POLL_SYSCALLS = {7: 2, 271: 2}  # poll: timeout argument; ppoll: time-out pointer
READ_SYSCALL = 0


class Session:
    """A program in a pseudo-terminal, and what its screen shows.

    Every byte read is kept and fed to the emulator. The program has
    settled when it sleeps in poll() with no time-out, has gone to sleep
    again since the last key or signal, and every byte it has written
    (its count of written bytes, /proc/PID/io) has been read: nothing is
    left on the way. Where that count is not the terminal's alone (under
    valgrind, which writes its own files), a quiet period with nothing read
    stands in for it. A program that does not settle in time ends the run
    with what it showed."""

    def __init__(self, argv, cwd, term="xterm-256color", count_writes=True):
        # posix_spawn (vfork) costs the same little for every program; the
        # new session makes the terminal the program's controlling terminal.
        fd, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        name = os.ttyname(slave)
        actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
                   (os.POSIX_SPAWN_CLOSE, fd), (os.POSIX_SPAWN_CLOSE, slave)]
        here = os.getcwd()
        os.chdir(cwd)  # the child starts in the driver's folder
        try:
            self.started = time.perf_counter()
            self.pid = os.posix_spawn(argv[0], argv, {**ENV, "TERM": term, "PWD": cwd}, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
        os.close(slave)
        self.fd = fd
        self.term = vt.Terminal(ROWS, COLS)
        self.status = None
        self.woken_after = -1  # the program's count of sleeps when a key was sent
        self.last_output_at = None
        self.count_writes = count_writes
        self.read_total = 0  # every byte read from the terminal
        self.line_feeds = 0  # of them line feeds, which onlcr may have made of one byte two
        self.signals = 0  # each signal sent makes the program write one byte to its own wake-up pipe

    def _read_available(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return None
        try:
            return os.read(self.fd, 65536)
        except OSError:  # the program ended and closed its side
            return b""

    def _waiting_for_key(self):
        """Whether the program sits in a read of its input with no time-out."""
        try:
            with open(f"/proc/{self.pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            return False
        if not fields or not fields[0].isdigit():
            return False  # running
        number = int(fields[0])
        if number in POLL_SYSCALLS:
            timeout = int(fields[1 + POLL_SYSCALLS[number]], 16)
            return timeout & 0xFFFFFFFF == 0xFFFFFFFF if number == 7 else timeout == 0
        return number == READ_SYSCALL and int(fields[1], 16) == 0

    def _sleeps(self):
        """How often the program has gone to sleep: it grows once the program
        has taken a key and waits again."""
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return -1

    def _exited(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        return self.status is not None

    def _written(self):
        """The bytes the program has written so far, as the kernel counts them."""
        try:
            with open(f"/proc/{self.pid}/io") as f:
                for line in f:
                    if line.startswith("wchar:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def _all_read(self):
        written = self._written()
        if written is None:
            return False
        return self.read_total == written - self.signals + (self.line_feeds if self.line_feed_returns() else 0)

    def line_feed_returns(self):
        """Whether the terminal's output turns each line feed into CR LF (onlcr)."""
        modes = termios.tcgetattr(self.fd)[1]
        return bool(modes & termios.OPOST) and bool(modes & termios.ONLCR)

    def _keep(self, data, out):
        self.last_output_at = time.perf_counter()
        self.read_total += len(data)
        self.line_feeds += data.count(b"\n")
        out += data

    def settle(self, deadline=10.0, quiet=0.05):
        """Everything the program writes until it waits for a key or ends;
        every byte read is kept."""
        out = bytearray()
        end = time.perf_counter() + deadline
        quiet_since = None
        while True:
            data = self._read_available(0.0002)
            if data:
                self._keep(data, out)
                quiet_since = None
                continue
            if self._exited():
                while (data := self._read_available(0.01)):
                    self._keep(data, out)
                break
            if self._waiting_for_key() and (self.woken_after < 0 or self._sleeps() > self.woken_after):
                if self.count_writes:
                    if self._all_read():
                        break
                else:
                    quiet_since = quiet_since or time.perf_counter()
                    if time.perf_counter() - quiet_since >= quiet:
                        break
            else:
                quiet_since = None
            if time.perf_counter() > end:
                self.term.feed(bytes(out))
                raise SystemExit(f"the program did not settle within {deadline:g} s (read {self.read_total} bytes, "
                                 f"it wrote {self._written()}); its message box showed {self.messages()}")
        self.term.feed(bytes(out))
        return bytes(out)

    def settle_showing(self, shows, what, deadline=10.0, quiet=0.03):
        """Everything written until the screen shows what is expected and
        nothing more has come for a quiet period; every byte is kept. For
        the launcher, whose programs draw in its place, so that neither its
        own count of written bytes nor its sleep tells."""
        out = bytearray()
        end = time.perf_counter() + deadline
        while True:
            data = self._read_available(0.001)
            if data:
                self._keep(data, out)
                self.term.feed(bytes(data))
                continue
            if (shows(self) and self.last_output_at is not None
                    and time.perf_counter() - self.last_output_at >= quiet):
                return bytes(out)
            if time.perf_counter() > end:
                raise SystemExit(f"the screen never showed {what} within {deadline:g} s; its rows read "
                                 f"{[self.term.row_text(r).strip() for r in range(ROWS)]}")

    def press(self, key):
        self.woken_after = self._sleeps()
        os.write(self.fd, key.encode("latin-1"))

    def repaint_check(self):
        """Asks for a full repaint (a size change to the same size) and checks
        that it shows what the updates before it built: an update that left
        a cell wrong would show here."""
        before = self.term.snapshot()
        self.woken_after = self._sleeps()
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.kill(self.pid, signal.SIGWINCH)
        self.signals += 1
        self.settle()
        after = self.term.snapshot()
        wrong = [(r + 1, c + 1) for r in range(ROWS) for c in range(COLS)
                 if vt.cell_key(before[r][c]) != vt.cell_key(after[r][c])]
        if wrong:
            r, c = wrong[0]
            raise SystemExit(f"the updates left {len(wrong)} cells unlike a full repaint, first at {wrong[0]}: "
                             f"{before[r - 1][c - 1]} where the repaint shows {after[r - 1][c - 1]}")

    def memory(self):
        fields = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                name, _, value = line.partition(":")
                if name in ("VmHWM", "VmRSS", "RssAnon"):
                    fields[name] = int(value.split()[0])
        return fields

    def finish(self, deadline=30.0):
        """Waits for the program's end (after Q); one that does not end in
        time is stopped, and the run fails with what its screen showed."""
        end = time.perf_counter() + deadline
        while not self._exited():
            if self._read_available(0.01) == b"":
                time.sleep(0.01)  # its side is closed: only the end is left
            if time.perf_counter() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                os.close(self.fd)
                raise SystemExit(f"the program did not end; its message box showed {self.messages()}")
        os.close(self.fd)
        return self.status

    # --- what the screen shows ---

    def shows(self, text):
        """Whether a row of the screen holds the text."""
        return any(text in self.term.row_text(r) for r in range(ROWS))

    def message(self, row):
        return self.term.row_text(row - 1)[46:75].strip()

    def messages(self):
        return [self.message(row) for row in range(16, 22)]

    def enemy_present(self):
        return self.term.row_text(1)[51:73].strip() != ""

    def at_weapon_question(self):
        return self.message(20) == "DO YOU WANT IT? (Y/N)"

    def at_any_key(self):
        return "PRESS ANY KEY" in self.messages()

    def at_announcement(self):
        """Whether the message box opens with an encounter's announcement."""
        return self.message(16).startswith(("YOU ARE FIGHTING", "NO BATTLE"))


# --- bytes per key ---


def terminal_string(term, name):
    result = subprocess.run(["tput", "-T", term, name], capture_output=True)
    return result.stdout if result.returncode == 0 else b""


class Yardstick:
    """The least of each change, by the shortest path of least.py, on one
    terminal: over what its terminfo entry offers (REP of an ASCII
    character, as terminfo's rep names it), and, where REP is offered, also
    with REP of any character (what xterm itself repeats). Every least's
    bytes are replayed through the emulator and must make the screen."""

    def __init__(self, term, line_feed_returns):
        caps = least.read_caps(term)
        self.term = term
        self.profile = least.Profile(term, caps, line_feed_returns)
        self.any_profile = least.Profile(term, caps, line_feed_returns, repeat_any=True) if self.profile.rep else None
        self.set_up = terminal_string(term, "smcup") + terminal_string(term, "civis")
        self.clear = terminal_string(term, "clear")

    def _least(self, profile, terminal, after):
        if profile is None:
            return None
        cost, data = least.least(profile, terminal.snapshot(), after, (terminal.row, terminal.col), terminal.style,
                                 terminal.wrap_pending)
        wrong = least.check(terminal, data, after)
        if wrong:
            raise SystemExit(f"the least's bytes on {self.term} do not make the screen: row {wrong[0]}, column "
                             f"{wrong[1]} shows {wrong[2]} where it should show {wrong[3]}")
        return cost

    def change(self, terminal, after):
        return self._least(self.profile, terminal, after), self._least(self.any_profile, terminal, after)

    def first_frame(self, after):
        """From the terminal as the program finds it: the alternate screen,
        the cursor hidden, a black background and a clear, then the cells."""
        fixed = self.set_up + b"\x1b[40m" + self.clear
        terminal = vt.Terminal(ROWS, COLS)
        terminal.feed(fixed)
        plain, any_ = self.change(terminal, after)
        return len(fixed) + plain, None if any_ is None else len(fixed) + any_


class Samples:
    """Bytes and least bytes of each kind of change, and of the whole session."""

    ORDER = [
        ("first", "first full encounter screen"),
        ("dismiss", "announcement taken away (any key)"),
        ("nothing", "key that is no command (X)"),
        ("melee", "melee exchange (F)"),
        ("kill", "kill (F): message, enemy fields blanked"),
        ("finds", "a find after a kill (any key)"),
        ("next", "next encounter after a kill (any key)"),
        ("enter", "Enter with no enemy: next encounter"),
        ("spell", "spell page shown (C)"),
        ("spell_esc", "spell page closed with Esc"),
        ("stats", "stats page shown (V, any key)"),
        ("stats_end", "end of the stats view (any key)"),
    ]

    def __init__(self):
        self.cases = {name: [] for name, _ in self.ORDER}
        self.keys = 0

    def add(self, case, data, least_bytes, any_least):
        self.cases[case].append((len(data), least_bytes, any_least))

    def session(self):
        """The whole session's bytes, least and least with REP of any character."""
        rows = [r for rows in self.cases.values() for r in rows]
        any_ = None if any(r[2] is None for r in rows) else sum(r[2] for r in rows)
        return sum(r[0] for r in rows), sum(r[1] for r in rows), any_


def step(session, yardstick, key):
    before = session.term.copy()
    session.press(key)
    data = session.settle()
    plain, any_ = yardstick.change(before, session.term.snapshot())
    return data, plain, any_


def measure_bytes(combat, want_kills, max_encounters, term="xterm-256color"):
    """A session of fights on one terminal: every key's bytes beside its least."""
    samples = Samples()
    with tempfile.TemporaryDirectory() as folder:
        write_hand_off(folder, max_attack=3000)
        session = Session([combat, TOKEN], folder, term=term)
        data = session.settle()
        yardstick = Yardstick(term, session.line_feed_returns())
        samples.add("first", data, *yardstick.first_frame(session.term.snapshot()))
        check_frame(session.term)

        def sample(case, key):
            samples.add(case, *step(session, yardstick, key))
            samples.keys += 1

        encounters = 1
        kills = 0
        while True:
            # The announcement of an encounter waits for any key.
            sample("dismiss", " ")
            if not session.enemy_present():
                if kills >= want_kills or encounters >= max_encounters:
                    break
                sample("enter", "\r")
                encounters += 1
                continue
            for _ in range(2):
                sample("nothing", "X")
            sample("spell", "C")
            sample("spell_esc", "\x1b")
            sample("stats", "V")
            for page in range(4):
                sample("stats" if page < 3 else "stats_end", " ")
            for blow in range(1000):
                before_messages = session.messages()
                sample("melee", "F")
                if "YOU KILLED IT!" in session.messages():
                    samples.cases["kill"].append(samples.cases["melee"].pop())
                    session.repaint_check()
                    break
            else:
                raise SystemExit(f"no kill after 1000 blows; the message box shows {before_messages}")
            kills += 1
            # The finds, if any, then the next encounter's full screen.
            for _ in range(5):
                key = "N" if session.at_weapon_question() else " "
                result = step(session, yardstick, key)
                samples.keys += 1
                if session.at_announcement():
                    samples.add("next", *result)
                    session.repaint_check()
                    break
                samples.add("finds", *result)
            else:
                raise SystemExit(f"no next encounter after a kill; the message box shows {session.messages()}")
            encounters += 1
            if kills >= want_kills and encounters >= 2 or encounters >= max_encounters:
                sample("dismiss", " ")
                break
        session.repaint_check()
        session.press("Q")
        session.finish()
    return samples


def check_frame(term):
    """The emulated screen must show the game's frame, or its figures mean nothing."""
    expected = {0: "    ╔" + "═" * 34 + "╦" + "═" * 34 + "╗", 13: "  ║" + " " * 14 + "MENU OPTIONS"}
    for row, start in expected.items():
        if not term.row_text(row).startswith(start):
            raise SystemExit(f"the emulated screen does not show the frame: row {row + 1} is {term.row_text(row)!r}")


# --- memory of the real program ---


def measure_real_memory(combat, encounters):
    marks = {}
    with tempfile.TemporaryDirectory() as folder:
        write_hand_off(folder, max_attack=100000, enemy_misses=True)
        session = Session([combat, TOKEN], folder)
        session.settle()
        count = 1
        marks[count] = session.memory()
        # Each encounter takes a few keys; far more means the driver is lost.
        for _ in range(encounters * 50):
            if count >= encounters:
                break
            if session.at_weapon_question():
                key = "N"
            elif session.at_any_key():
                key = " "
            else:
                key = "F" if session.enemy_present() else "\r"
            session.press(key)
            if not session.settle():
                raise SystemExit(f"the key {key!r} changed nothing on the screen; its message box shows {session.messages()}")
            if session.at_announcement():
                count += 1
                if count in (100, encounters):  # the encounter's announcement is on the screen
                    marks[count] = session.memory()
        else:
            raise SystemExit(f"only {count} of {encounters} encounters after {encounters * 50} keys")
        session.press(" ")
        session.settle()
        session.press("Q")
        session.finish()
    return marks


# --- start-up ---


def time_to_first_frame(combat, folder):
    write_hand_off(folder, max_attack=3000)
    session = Session([combat, TOKEN], folder)
    session.settle()
    elapsed = session.last_output_at - session.started  # the frame's last byte
    session.press(" ")
    session.settle()
    session.press("Q")
    session.finish()
    return elapsed


def time_bare(bare, folder):
    session = Session([bare], folder)
    session.settle()
    elapsed = session.last_output_at - session.started  # the last byte, as it ends the screen
    session.finish()
    return elapsed


def measure_start(combat, bare, repetitions):
    combat_times, bare_times, ratios = [], [], []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(2):  # warm the caches, not counted
            time_bare(bare, folder)
            time_to_first_frame(combat, folder)
        for _ in range(repetitions):
            b = time_bare(bare, folder)
            c = time_to_first_frame(combat, folder)
            bare_times.append(b)
            combat_times.append(c)
            ratios.append(c / b)
    return combat_times, bare_times, ratios


# --- CPU per key ---


def on_cpu(pid):
    """The nanoseconds the process has run on a CPU, in the kernel too."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def cpu_per_key(argv, folder, keys, quit_key, ready=None):
    session = Session(argv, folder)
    session.settle()
    if ready:
        ready(session)
    start = on_cpu(session.pid)
    for key in keys:
        session.press(key)
        session.settle()
    spent = on_cpu(session.pid) - start
    session.press(quit_key)
    session.finish()
    return spent / len(keys)


def into_a_fight(session):
    """Past the announcement to an encounter with an enemy."""
    session.press(" ")
    session.settle()
    for _ in range(100):
        if session.enemy_present():
            break
        for key in "\r ":
            session.press(key)
            session.settle()
    for key in "XXXXX":  # the first passes, which may still fill caches
        session.press(key)
        session.settle()


def measure_cpu(combat, echo, pairs, keys_per_run=150):
    """On-CPU time per key of combat beside the echo program's, in
    interleaved pairs: keys that change nothing (beside the echo, and beside
    the same program reading the key and writing nothing, as combat does
    then), and melee exchanges (the enemy can neither die nor hit)."""
    cases = (("no command (X)", "X", 3000, [echo]), ("no command (X), silent floor", "X", 3000, [echo, "silent"]),
             ("melee exchange (F)", "F", 1, [echo]))
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, key, attack, floor in cases:
            ratios, times, floors = [], [], []
            for _ in range(pairs):
                write_hand_off(folder, max_attack=attack, enemy_misses=True)
                c = cpu_per_key([combat, TOKEN], folder, key * keys_per_run, "Q", into_a_fight)
                e = cpu_per_key(floor, folder, key * keys_per_run, "q")
                times.append(c)
                floors.append(e)
                ratios.append(c / e)
            results[name] = (times, floors, ratios)
    return results


# --- the launcher's hand-off ---


def shows_title(session):
    return session.shows("Press any key to continue")


def shows_start_menu(session):
    return session.shows("(C) CONTINUE")


def shows_encounter(session):
    return session.at_announcement() and session.at_any_key()


def time_title_alone(title, folder):
    session = Session([title, "/KV_TITLE"], folder)
    session.settle_showing(shows_title, "the title")
    elapsed = session.last_output_at - session.started
    session.press(" ")
    session.finish()
    return elapsed


def time_title_through(bare_launcher, title, folder):
    """The title started by a program that does nothing else: the least a
    launcher of its own adds."""
    session = Session([bare_launcher, title], folder)
    session.settle_showing(shows_title, "the title")
    elapsed = session.last_output_at - session.started
    session.press(" ")
    session.finish()
    return elapsed


def time_launcher(zuvav, folder):
    """The launcher's start to the title's last byte, and the key that
    starts the fight at its start menu to the combat frame's last byte, in
    a game folder as the last run of the launcher left it."""
    session = Session([zuvav, "--dir", folder], folder)
    session.settle_showing(shows_title, "the title")
    to_title = session.last_output_at - session.started
    session.press(" ")
    session.settle_showing(shows_start_menu, "the start menu")
    pressed = time.perf_counter()
    session.press("\r")
    session.settle_showing(shows_encounter, "the encounter")
    to_fight = session.last_output_at - pressed
    session.press(" ")
    session.settle_showing(lambda s: not s.at_any_key(), "the command loop")
    session.press("Q")
    session.finish()
    return to_title, to_fight


def measure_hand_off(zuvav, title, combat, bare_launcher, pairs):
    """In interleaved pairs: the launcher to the title beside the title
    alone, and the key that starts a fight to its frame beside combat alone;
    with each pair, the title through the bare launcher beside it alone."""
    titles, fights, floors = [], [], []
    with tempfile.TemporaryDirectory() as game, tempfile.TemporaryDirectory() as folder:
        write_hand_off(game, max_attack=3000)  # the character the launcher goes on with
        time_launcher(zuvav, game)  # the folder as the launcher leaves it, not counted
        for _ in range(pairs):
            to_title, to_fight = time_launcher(zuvav, game)
            alone = time_title_alone(title, folder)
            combat_alone = time_to_first_frame(combat, folder)
            through = time_title_through(bare_launcher, title, folder)
            titles.append((to_title, alone))
            fights.append((to_fight, combat_alone))
            floors.append((through, alone))
    return titles, fights, floors


# --- instructions and allocations, by valgrind ---


ALLOCATORS = {"malloc", "calloc", "realloc", "aligned_alloc", "posix_memalign", "memalign"}


def callgrind_counts(path):
    """Instructions and calls of the allocator in a callgrind profile."""
    names, allocations, callee = {}, 0, None
    with open(path) as f:
        text = f.read()
    for line in text.splitlines():
        named = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
        if named:
            if named.group(3):
                names[named.group(2)] = named.group(3)
            if named.group(1) == "cfn":
                callee = names.get(named.group(2), "")
        elif line.startswith("calls=") and callee is not None:
            if callee in ALLOCATORS:
                allocations += int(line[6:].split()[0])
            callee = None
    instructions = int(re.search(r"^(?:summary|totals): (\d+)", text, re.M).group(1))
    return instructions, allocations


def callgrind_per_key(argv, key, n, quit_key, ready=None, only=None, attack=3000):
    """Instructions and heap allocations per key of a program in the
    terminal, counted by callgrind: the counters are zeroed once the program
    is ready and dumped after N keys; with `only`, what runs inside that
    function alone is counted."""
    with tempfile.TemporaryDirectory() as folder:
        write_hand_off(folder, max_attack=attack, enemy_misses=True)
        out = os.path.join(folder, "callgrind.out")
        toggle = [f"--toggle-collect={only}"] if only else []
        session = Session(["/usr/bin/valgrind", f"--log-file={folder}/valgrind.log", "--tool=callgrind",
                           f"--callgrind-out-file={out}", *toggle, *argv], folder, count_writes=False)
        session.settle(deadline=120)
        if ready:
            ready(session)
        subprocess.run(["callgrind_control", "--zero", str(session.pid)], check=True, capture_output=True)
        for _ in range(n):
            session.press(key)
            session.settle(deadline=60)
        subprocess.run(["callgrind_control", "--dump=keys", str(session.pid)], check=True, capture_output=True)
        session.press(quit_key)
        session.finish(deadline=120)
        dumps = sorted(name for name in os.listdir(folder) if name.startswith("callgrind.out."))
        instructions, allocations = callgrind_counts(os.path.join(folder, dumps[0]))
    return instructions / n, allocations / n


def bench_program(bench, *args, tool=None):
    argv = [bench, *args]
    if tool:
        argv = ["/usr/bin/valgrind", *tool, *argv]
    result = subprocess.run(argv, capture_output=True, text=True, check=True)
    values = dict(line.split() for line in result.stdout.splitlines() if line.strip())
    return {k: int(v) for k, v in values.items()}, result.stderr


def bench_instructions_per_pass(bench, n):
    totals = []
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        for count in (n, 2 * n):
            bench_program(bench, "passes", str(count),
                          tool=["--tool=callgrind", f"--callgrind-out-file={out}", "--toggle-collect=combat::commandLoop*"])
            with open(out) as f:
                totals.append(int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1)))
    return (totals[1] - totals[0]) / n


# --- the table ---


def median(values):
    return statistics.median(values) if values else None


def spread(values):
    """min / median / max"""
    return min(values), statistics.median(values), max(values)


BYTES_TARGET = 1.05


def report_bytes(samples, term):
    """The table of one terminal; whether every kind of change and the whole
    session kept within the target of its least."""
    print(f"Bytes written to the terminal (80x25, TERM={term}); least: the shortest path over what the terminal offers")
    print(f"{'change':42} {'n':>3} {'bytes':>6} {'least':>6}  {'ratio min / median / max':>24} {'any-REP':>8}")
    verdicts = []
    for name, label in Samples.ORDER:
        rows = samples.cases[name]
        if not rows:
            print(f"{label:42} {0:>3}  (did not come up in this run)")
            continue
        bytes_ = median([r[0] for r in rows])
        least_ = median([r[1] for r in rows])
        if name == "nothing":
            worst = max(r[0] for r in rows)
            ok = worst == 0
            print(f"{label:42} {len(rows):>3} {bytes_:>6.0f} {least_:>6.0f}  {'-':>24} {'':>8}  0 bytes: "
                  f"{'met' if ok else 'MISSED'} (at most {worst})")
        else:
            ratios = [r[0] / r[1] for r in rows if r[1] > 0]
            low, mid, high = spread(ratios)
            any_ = "" if rows[0][2] is None else f"{median([r[0] / r[2] for r in rows if r[2]]):.2f}"
            ok = high <= BYTES_TARGET and low >= 1.0
            note = "" if low >= 1.0 else "  (below 1: the least is not the least)"
            print(f"{label:42} {len(rows):>3} {bytes_:>6.0f} {least_:>6.0f}  {low:>6.2f} / {mid:.2f} / {high:.2f}"
                  f"      {any_:>8}  <= {BYTES_TARGET}: {'met' if ok else 'MISSED'}{note}")
        verdicts.append(ok)
    total, least_total, any_total = samples.session()
    ratio = total / least_total
    ok = ratio <= BYTES_TARGET
    any_ = "" if any_total is None else f"{total / any_total:.2f}"
    print(f"{'whole session of ' + str(samples.keys + 1) + ' frames':42} {'':>3} {total:>6} {least_total:>6}  "
          f"{'':>8}{ratio:>8.2f}{'':>8}      {any_:>8}  <= {BYTES_TARGET}: {'met' if ok else 'MISSED'}")
    print("  ratio: bytes / least of each sample; any-REP: median ratio to the least with REP of any character")
    return all(verdicts) and ok


OTHER_TERMINALS = ["screen-256color", "tmux-256color", "linux", "xterm"]
CPU_TARGET = 1.2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder with combat/combat and bench/")
    parser.add_argument("--kills", type=int, default=6, help="kills to see in the byte count")
    parser.add_argument("--other-kills", type=int, default=2, help="kills on each of the other terminals")
    parser.add_argument("--starts", type=int, default=200, help="start-up pairs (combat, then the bare program)")
    parser.add_argument("--cpu-pairs", type=int, default=11, help="pairs of runs for the CPU per key")
    parser.add_argument("--hand-offs", type=int, default=20, help="pairs of runs for the launcher's hand-off")
    parser.add_argument("--encounters", type=int, default=100000, help="encounters of the game code's memory run")
    parser.add_argument("--terminal-encounters", type=int, default=1000, help="encounters of the real program's memory run")
    parser.add_argument("--keys", type=int, default=300, help="command-loop passes counted by callgrind")
    parser.add_argument("--skip-valgrind", action="store_true")
    args = parser.parse_args()

    combat = os.path.join(args.build, "combat", "combat")
    bench = os.path.join(args.build, "bench", "combat_bench")
    bare = os.path.join(args.build, "bench", "bare_curses")
    echo = os.path.join(args.build, "bench", "echo_floor")
    zuvav = os.path.join(args.build, "zuvav", "zuvav")
    title = os.path.join(args.build, "title", "title")
    bare_launcher = os.path.join(args.build, "bench", "bare_launcher")
    valgrind = not args.skip_valgrind and shutil.which("valgrind") is not None and shutil.which("callgrind_control")
    unmeasured = "not measured (" + ("skipped" if args.skip_valgrind else "valgrind is missing") + ")"
    print(f"Measured {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())} on {os.cpu_count()} cores "
          f"(load {os.getloadavg()[0]:.1f})")
    print()

    met = report_bytes(measure_bytes(combat, args.kills, max_encounters=60), "xterm-256color")
    print()
    for term in OTHER_TERMINALS:
        met = report_bytes(measure_bytes(combat, args.other_kills, max_encounters=30, term=term), term) and met
        print()

    print("CPU per key: on-CPU time of combat beside a program that only echoes the key (interleaved pairs)")
    for name, (times, floors, ratios) in measure_cpu(combat, echo, args.cpu_pairs).items():
        low, mid, high = spread(ratios)
        ok = mid <= CPU_TARGET
        print(f"{name:30} combat {median(times) / 1000:6.2f} us, floor {median(floors) / 1000:6.2f} us, "
              f"ratio {low:.2f} / {mid:.2f} / {high:.2f} (min / median / max of {len(ratios)}): "
              f"{'met' if ok else 'MISSED'} (target <= {CPU_TARGET})")
        met = met and ok
    if valgrind:
        floor, _ = callgrind_per_key([echo], "F", 100, "q")
        for name, key, attack in (("no command (X)", "X", 3000), ("melee exchange (F)", "F", 1)):
            per_key, _ = callgrind_per_key([combat, TOKEN], key, 100, "Q", into_a_fight, attack=attack)
            print(f"{name:28} instructions per key: combat {per_key:,.0f}, echo {floor:,.0f} (user space only; "
                  f"ratio {per_key / floor:.1f})")
    else:
        print(f"instructions per key: {unmeasured}")
    print()

    print("Memory")
    values, _ = bench_program(bench, "memory", str(args.encounters))
    print(f"{'':44} {'peak RSS':>9} {'anon RSS':>9} {'heap in use':>12}")
    for mark, label in (("after_100", "100"), ("after_1000", "1000"), ("after_all", f"{values['encounters']}")):
        if f"{mark}_peak_kb" in values:
            print(f"{'game code, after ' + label + ' encounters':44} {values[mark + '_peak_kb']:>6} kB {values[mark + '_anon_kb']:>6} kB {values[mark + '_heap_bytes']:>10} B")
    growth = values["after_all_heap_bytes"] - values["after_100_heap_bytes"]
    anon_growth = values["after_all_anon_kb"] - values["after_100_anon_kb"]
    print(f"  growth from 100 to {values['encounters']} encounters: heap {growth} B, anonymous RSS {anon_growth} kB: "
          f"{'met' if growth <= 0 else 'MISSED'} (target: no growth)")
    marks = measure_real_memory(combat, args.terminal_encounters)
    for count, fields in sorted(marks.items()):
        print(f"{'combat in the terminal, at encounter ' + str(count):44} {fields['VmHWM']:>6} kB {fields['RssAnon']:>6} kB")
    passes, _ = bench_program(bench, "passes", "10000")
    per_pass = passes["pass_allocations"] / passes["passes"]
    print(f"heap allocations per command-loop pass (game code): {per_pass:g}: {'met' if per_pass == 0 else 'MISSED'} (target: none)")
    met = met and growth <= 0 and per_pass == 0
    if valgrind:
        # One pass of the command loop: inside commandLoop only.
        whole_instructions, whole_allocations = callgrind_per_key([combat, TOKEN], "X", args.keys, "Q", into_a_fight,
                                                                  only="combat::commandLoop*")
        print(f"heap allocations per command-loop pass (combat in the terminal, callgrind): {whole_allocations:g}")
    else:
        print(f"heap allocations per command-loop pass (combat in the terminal): {unmeasured}")
    print()

    print("The launcher's hand-off (interleaved pairs; the screen's last byte)")
    titles, fights, floors = measure_hand_off(zuvav, title, combat, bare_launcher, args.hand_offs)
    for name, pairs_, target, alone in (("launcher start to the title", titles, 1.3, "title alone"),
                                        ("a key at the start menu to the combat frame", fights, 1.3, "combat alone")):
        low, mid, high = spread([a / b for a, b in pairs_])
        print(f"{name:44} {median([a for a, _ in pairs_]) * 1000:6.2f} ms, {alone} "
              f"{median([b for _, b in pairs_]) * 1000:6.2f} ms: ratio {low:.2f} / {mid:.2f} / {high:.2f} "
              f"(min / median / max of {len(pairs_)}): {'met' if mid <= target else 'MISSED'} (target <= {target})")
        met = met and mid <= target
    low, mid, high = spread([a / b for a, b in floors])
    print(f"{'the title through a launcher that does nothing else':44} {median([a for a, _ in floors]) * 1000:6.2f} ms: "
          f"ratio {low:.2f} / {mid:.2f} / {high:.2f} beside title alone (the least a launcher of its own adds)")
    print()

    print("Start-up: the last byte of combat's first full frame, beside a bare ncurses program's last byte")
    combat_times, bare_times, ratios = measure_start(combat, bare, args.starts)
    low, mid, high = spread(ratios)
    quartiles = statistics.quantiles(ratios, n=4)
    print(f"combat to its first full frame: {median(combat_times) * 1000:.2f} ms (median of {len(combat_times)}; fastest {min(combat_times) * 1000:.2f})")
    print(f"bare ncurses program, start to end: {median(bare_times) * 1000:.2f} ms (fastest {min(bare_times) * 1000:.2f})")
    print(f"ratio of the pairs: {low:.2f} / {mid:.2f} / {high:.2f} (min / median / max; quartiles {quartiles[0]:.2f} to "
          f"{quartiles[2]:.2f}): {'met' if mid <= 1.0 else 'MISSED'} (target <= 1.0)")
    met = met and mid <= 1.0
    print()

    if valgrind:
        print("Instructions per command-loop pass of a key that is no command (callgrind)")
        game = bench_instructions_per_pass(bench, 2000)
        print(f"game code on the screen model: {game:.0f}")
        print(f"combat in the terminal (drawing, the terminal's update, the key read): {whole_instructions:.0f}")
    else:
        print(f"Instructions per command-loop pass: {unmeasured}")

    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
