"""The same keys on local pseudo-terminals: zuvav on a fresh game folder,
through the title and a new character into the fights, then V and Esc in
turn; each key's latency is the time from writing it to the first output
that follows. Prints the latencies in milliseconds as JSON.

    local_pty.py ZUVAV KEYS            one game, a key at a time
    local_pty.py --share ZUVAV GAMES   a share of many games: prints "ready"
        once they are in the fights, then for each line "KEY AT" (the key in
        hexadecimal, the instant in CLOCK_MONOTONIC nanoseconds) writes the
        key to every game at that instant and prints their latencies; "end"
        ends them. Several shares, each a process, stand for many players at
        once without one process's own work counting as the games'.
"""

import json
import os
import select
import pty
import re
import shutil
import signal
import struct
import sys
import tempfile
import termios
import fcntl
import time

ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78])")
DEADLINE = 60.0


class Game:
    def __init__(self, zuvav, folder):
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(zuvav, [zuvav, "--dir", folder],
                      {"TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": folder, "PATH": "/usr/bin:/bin"})
        os.set_inheritable(fd, False)  # else the games started later hold this one's terminal open
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd, self.seen = pid, fd, b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self.fd, 65536)
        except OSError:
            return b""

    def wait_for(self, text):
        """Reads until the text shows (escape sequences and blanks left out)."""
        wanted = re.sub(rb"\s", b"", text.encode())
        deadline = time.monotonic() + DEADLINE
        while wanted not in re.sub(rb"\s", b"", ESCAPES.sub(b"", self.seen)):
            if time.monotonic() > deadline:
                raise SystemExit(f"local_pty: no {text!r} on the screen")
            self.seen += self.read(0.5)

    def press(self, key):
        self.seen = b""
        os.write(self.fd, key.encode())

    def timed_press(self, key):
        """The milliseconds from the key to the first output after it."""
        while self.read(0):
            pass  # what the last key still had to say
        self.seen = b""
        start = time.perf_counter()
        os.write(self.fd, key.encode())
        data = self.read(DEADLINE)
        elapsed = (time.perf_counter() - start) * 1000
        if not data:
            raise SystemExit("local_pty: no answer to a key")
        self.seen = data
        return elapsed

    def drain(self):
        while self.read(0):
            pass

    def close(self):
        os.kill(self.pid, signal.SIGHUP)
        os.close(self.fd)
        os.waitpid(self.pid, 0)


# From the title to the fights, each step for every game before the next.
INTO_FIGHTS = [("Press any key to continue", " "), ("(N) NEW CHARACTER", "n"),
               ("WHAT IS YOUR CHARACTER'S NAME?", "Local\r"),  # taken in order
               ("CHOOSE A CLASS", "1"), ("BEFORE YOUR FIRST FIGHT", " "),  # the rules of a fight, once
               ("PRESS ANY KEY", " ")]


def into_fights(games):
    for text, key in INTO_FIGHTS:
        for game in games:
            game.wait_for(text)
            game.press(key)
    for game in games:
        game.read(DEADLINE)
    time.sleep(0.05)


def until(at):
    """Sleeps, then spins, until the instant (CLOCK_MONOTONIC nanoseconds)."""
    left = (at - time.monotonic_ns()) / 1e9
    if left > 0.003:
        time.sleep(left - 0.003)
    while time.monotonic_ns() < at:
        pass


def together(games, key, at):
    """Writes the key to every game at the instant; each one's milliseconds to its first output."""
    for game in games:
        game.drain()
        game.seen = b""
    poller = select.epoll()
    by_fd = {}
    for index, game in enumerate(games):
        poller.register(game.fd, select.EPOLLIN)
        by_fd[game.fd] = index
    until(at)
    starts = []
    for game in games:
        starts.append(time.perf_counter())
        os.write(game.fd, key.encode())
    latencies = [None] * len(games)
    waiting = len(games)
    deadline = time.monotonic() + DEADLINE
    while waiting:
        if time.monotonic() > deadline:
            raise SystemExit("local_pty: no answer to a key")
        for fd, _ in poller.poll(1.0):
            now = time.perf_counter()
            index = by_fd[fd]
            latencies[index] = (now - starts[index]) * 1000
            waiting -= 1
            poller.unregister(fd)
    poller.close()
    for game in games:
        game.seen += game.read(0)
        if key == "v":
            game.wait_for("PRESS ANY KEY")
    time.sleep(0.03)
    return latencies


def main_share(zuvav, count):
    root = tempfile.mkdtemp(prefix="vk-bench-local-")
    games = []
    try:
        for i in range(count):
            folder = os.path.join(root, str(i))
            os.mkdir(folder)
            games.append(Game(zuvav, folder))
        into_fights(games)
        print("ready", flush=True)
        for line in sys.stdin:
            if line.strip() == "end":
                break
            key, at = line.split()
            print(json.dumps(together(games, bytes.fromhex(key).decode(), int(at))), flush=True)
    finally:
        for game in games:
            game.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    if sys.argv[1] == "--share":
        return main_share(sys.argv[2], int(sys.argv[3]))
    zuvav, keys = sys.argv[1], int(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="vk-bench-local-")
    try:
        game = Game(zuvav, folder)
        into_fights([game])
        latencies = []
        for i in range(keys):
            if i % 2 == 0:
                latencies.append(game.timed_press("v"))
                game.wait_for("PRESS ANY KEY")
            else:
                latencies.append(game.timed_press("\x1b"))
            time.sleep(0.02)
        game.close()
        print(json.dumps(latencies))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
