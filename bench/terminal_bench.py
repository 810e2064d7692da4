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
import vt  # noqa: E402

ROWS, COLS = 25, 80
TOKEN = "/KV_COMBAT"
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}

# --- the hand-off files of a fixed character ---


def items(*values):
    return ",".join(f'"{v}"' if isinstance(v, str) else str(v) for v in values)


def write_hand_off(folder, max_attack, enemy_misses=False):
    """A level-1 warrior with HP to last any run; the launcher's three files."""
    switches = ["ON" if enemy_misses else "OFF"] + ["OFF"] * 10
    files = {
        "VORNAL1.CFG": [items("VORNAL", "2"), items("1.01")],
        "GAMEDATA.TMP": [items("/", "G2", "G3", "G4"), items(*switches)],
        "CHARACTR.BAK": [
            items("ARWEN"),
            items("WARRIOR", 1),
            items(0, 100),
            items(999999, 999999),
            items(0, 0),
            items(10, 8, 9, 7),
            items("LONG SWORD", 12, max_attack),
            items("1", "/", "G3"),
            items(*switches),
        ],
    }
    for name, lines in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


# --- a program in a pseudo-terminal ---

POLL_SYSCALLS = {7: 2, 271: 2}  # poll: timeout argument; ppoll: time-out pointer
READ_SYSCALL = 0


class Session:
    def __init__(self, argv, cwd):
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
            self.pid = os.posix_spawn(argv[0], argv, {**ENV, "PWD": cwd}, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
        os.close(slave)
        self.fd = fd
        self.term = vt.Terminal(ROWS, COLS)
        self.status = None
        self.woken_after = -1  # the program's count of sleeps when a key was sent
        self.last_output_at = None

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

    def settle(self, deadline=10.0):
        """Everything the program writes until it waits for a key or ends."""
        out = bytearray()
        end = time.perf_counter() + deadline
        while True:
            data = self._read_available(0.0002)
            if data:
                self.last_output_at = time.perf_counter()
                out += data
                continue
            if self._exited():
                while (data := self._read_available(0.01)):
                    self.last_output_at = time.perf_counter()
                    out += data
                break
            if (self._waiting_for_key() and (self.woken_after < 0 or self._sleeps() > self.woken_after)
                    and self._read_available(0) is None):
                break
            if time.perf_counter() > end:
                raise TimeoutError(f"the program neither waited for a key nor ended; last output {bytes(out[-200:])!r}")
        self.term.feed(bytes(out))
        return bytes(out)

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


# --- bytes per key ---


def first_frame_least(after):
    """From the terminal as the program finds it: take the screen (the
    alternate screen, the cursor hidden), a black background, a clear, then
    every cell that is not a blank in black."""
    set_up = "\x1b[?1049h\x1b[?25l"
    try:
        import curses

        curses.setupterm("xterm-256color", sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
        set_up = (curses.tigetstr("smcup") or b"").decode() + (curses.tigetstr("civis") or b"").decode()
    except Exception:
        pass
    black = (None, 0, frozenset())
    blank = [[(" ", black)] * COLS for _ in range(ROWS)]
    painted = vt.least_bytes(blank, after, (0, 0), black)
    return len(set_up) + len("\x1b[40m") + len("\x1b[H\x1b[2J") + painted


class Samples:
    """Bytes, least bytes and differing cells of each case."""

    ORDER = [
        ("first", "first full encounter screen"),
        ("dismiss", "announcement taken away (any key)"),
        ("nothing", "key that is no command (X)"),
        ("melee", "melee exchange (F)"),
        ("kill", "kill (F): message, enemy fields blanked"),
        ("finds", "a find after a kill (any key)"),
        ("next", "next encounter after a kill (any key)"),
        ("enter", "Enter with no enemy: next encounter"),
    ]

    def __init__(self):
        self.cases = {name: [] for name, _ in self.ORDER}

    def add(self, case, data, least, cells):
        self.cases[case].append((len(data), least, cells))


def step(session, key):
    before = session.term.snapshot()
    cursor = (session.term.row, session.term.col)
    style = session.term.style
    session.press(key)
    data = session.settle()
    after = session.term.snapshot()
    return data, vt.least_bytes(before, after, cursor, style), vt.differing_cells(before, after)


def measure_bytes(combat, want_kills, max_encounters):
    samples = Samples()
    with tempfile.TemporaryDirectory() as folder:
        write_hand_off(folder, max_attack=3000)
        session = Session([combat, TOKEN], folder)
        data = session.settle()
        after = session.term.snapshot()
        cleared = [[(" ", (None, 0, frozenset()))] * COLS for _ in range(ROWS)]
        samples.add("first", data, first_frame_least(after), vt.differing_cells(cleared, after))
        check_frame(session.term)

        encounters = 1
        kills = 0
        while True:
            # The announcement of an encounter waits for any key.
            samples.add("dismiss", *step(session, " "))
            if not session.enemy_present():
                if kills >= want_kills or encounters >= max_encounters:
                    break
                samples.add("enter", *step(session, "\r"))
                encounters += 1
                continue
            for _ in range(2):
                samples.add("nothing", *step(session, "X"))
            while True:
                result = step(session, "F")
                if "YOU KILLED IT!" in session.messages():
                    samples.add("kill", *result)
                    session.repaint_check()
                    break
                samples.add("melee", *result)
            kills += 1
            # The finds, if any, then the next encounter's full screen.
            for _ in range(5):
                key = "N" if session.at_weapon_question() else " "
                result = step(session, key)
                if session.message(16).startswith(("YOU ARE FIGHTING", "NO BATTLE")):
                    samples.add("next", *result)
                    session.repaint_check()
                    break
                samples.add("finds", *result)
            else:
                raise SystemExit(f"no next encounter after a kill; the message box shows {session.messages()}")
            encounters += 1
            if kills >= want_kills and encounters >= 2 or encounters >= max_encounters:
                samples.add("dismiss", *step(session, " "))
                break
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
        while count < encounters:
            if session.at_weapon_question():
                key = "N"
            elif session.at_any_key():
                key = " "
            else:
                key = "F" if session.enemy_present() else "\r"
            session.press(key)
            session.settle()
            if session.message(16).startswith(("YOU ARE FIGHTING", "NO BATTLE")):
                count += 1
                if count in (100, encounters):  # the encounter's announcement is on the screen
                    marks[count] = session.memory()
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


def callgrind_per_pass(combat, n):
    """Instructions and heap allocations of one pass of the command loop in
    the real program, with an enemy on the screen: the counters are dumped
    and zeroed before N passes and dumped after them, and only what runs
    inside commandLoop is counted."""
    with tempfile.TemporaryDirectory() as folder:
        write_hand_off(folder, max_attack=3000)
        out = os.path.join(folder, "callgrind.out")
        session = Session(["/usr/bin/valgrind", f"--log-file={folder}/valgrind.log", "--tool=callgrind",
                           f"--callgrind-out-file={out}", "--toggle-collect=combat::commandLoop*", combat, TOKEN], folder)
        session.settle(deadline=120)
        session.press(" ")
        session.settle(deadline=60)
        while not session.enemy_present():  # Enter through encounters without an enemy
            for key in "\r ":
                session.press(key)
                session.settle(deadline=60)
        for key in "XXXXX":  # the first passes, which may still fill caches
            session.press(key)
            session.settle(deadline=60)
        subprocess.run(["callgrind_control", "--zero", str(session.pid)], check=True, capture_output=True)
        for _ in range(n):
            session.press("X")
            session.settle(deadline=60)
        subprocess.run(["callgrind_control", "--dump=passes", str(session.pid)], check=True, capture_output=True)
        session.press("Q")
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


def report_bytes(samples):
    print("Bytes written to the terminal (80x25, TERM=xterm-256color)")
    print(f"{'case':44} {'n':>3} {'cells':>6} {'bytes':>6} {'least':>6} {'ratio':>6} {'worst':>6}  target")
    verdicts = []
    for name, label in Samples.ORDER:
        rows = samples.cases[name]
        if not rows:
            print(f"{label:44} {0:>3}  (did not come up in this run)")
            continue
        bytes_ = median([r[0] for r in rows])
        least = median([r[1] for r in rows])
        cells = median([r[2] for r in rows])
        if name == "nothing":
            worst = max(r[0] for r in rows)
            ok = worst <= 16
            print(f"{label:44} {len(rows):>3} {cells:>6.0f} {bytes_:>6.0f} {least:>6.0f} {'-':>6} {'-':>6}  <= 16 bytes: {'met' if ok else 'MISSED'} (at most {worst})")
        else:
            ratios = [r[0] / r[1] for r in rows if r[1] > 0]
            worst = max(ratios) if ratios else 0
            ok = worst <= 1.5
            ratio = bytes_ / least if least else 0
            print(f"{label:44} {len(rows):>3} {cells:>6.0f} {bytes_:>6.0f} {least:>6.0f} {ratio:>6.2f} {worst:>6.2f}  <= 1.5: {'met' if ok else 'MISSED'}")
        verdicts.append(ok)
    print("  (median of n samples; 'worst' is the highest ratio of any sample)")
    return all(verdicts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder with combat/combat and bench/")
    parser.add_argument("--kills", type=int, default=6, help="kills to see in the byte count")
    parser.add_argument("--starts", type=int, default=200, help="start-up pairs (combat, then the bare program)")
    parser.add_argument("--encounters", type=int, default=100000, help="encounters of the game code's memory run")
    parser.add_argument("--terminal-encounters", type=int, default=1000, help="encounters of the real program's memory run")
    parser.add_argument("--keys", type=int, default=300, help="command-loop passes counted by callgrind")
    parser.add_argument("--skip-valgrind", action="store_true")
    args = parser.parse_args()

    combat = os.path.join(args.build, "combat", "combat")
    bench = os.path.join(args.build, "bench", "combat_bench")
    bare = os.path.join(args.build, "bench", "bare_curses")

    met = report_bytes(measure_bytes(combat, args.kills, max_encounters=60))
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
    if not args.skip_valgrind:
        whole_instructions, whole_allocations = callgrind_per_pass(combat, args.keys)
        print(f"heap allocations per command-loop pass (combat in the terminal, callgrind): {whole_allocations:g}")
    print()

    print("Start-up: the last byte of combat's first full frame, beside a bare ncurses program's last byte")
    combat_times, bare_times, ratios = measure_start(combat, bare, args.starts)
    ratio = median(ratios)
    quartiles = statistics.quantiles(ratios, n=4)
    print(f"combat to its first full frame: {median(combat_times) * 1000:.2f} ms (median of {len(combat_times)}; fastest {min(combat_times) * 1000:.2f})")
    print(f"bare ncurses program, start to end: {median(bare_times) * 1000:.2f} ms (fastest {min(bare_times) * 1000:.2f})")
    print(f"ratio, median of the pairs: {ratio:.2f} (quartiles {quartiles[0]:.2f} to {quartiles[2]:.2f}; "
          f"fastest to fastest {min(combat_times) / min(bare_times):.2f}): {'met' if ratio <= 1.5 else 'MISSED'} (target <= 1.5)")
    met = met and ratio <= 1.5
    print()

    if not args.skip_valgrind:
        print("Instructions per command-loop pass of a key that is no command (callgrind)")
        game = bench_instructions_per_pass(bench, 2000)
        print(f"game code on the screen model: {game:.0f}")
        print(f"combat in the terminal (drawing, the terminal's update, the key read): {whole_instructions:.0f}")

    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
