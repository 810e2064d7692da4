"""The same keys on a local pseudo-terminal: zuvav on a fresh game folder,
through the title and a new character into the fights, then V and Esc in
turn; each key's latency is the time from writing it to the first output
that follows. Prints the latencies in milliseconds as JSON.

    local_pty.py ZUVAV KEYS
"""

import json
import os
import pty
import re
import select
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

    def close(self):
        os.kill(self.pid, signal.SIGHUP)
        os.close(self.fd)
        os.waitpid(self.pid, 0)


def main():
    zuvav, keys = sys.argv[1], int(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="vk-bench-local-")
    try:
        game = Game(zuvav, folder)
        game.wait_for("Press any key to continue")
        game.press(" ")
        game.wait_for("(N) NEW CHARACTER")
        game.press("n")
        game.wait_for("WHAT IS YOUR CHARACTER'S NAME?")
        game.press("Local\r")  # taken in order; the field is painted a key at a time
        game.wait_for("CHOOSE A CLASS")
        game.press("1")
        game.wait_for("PRESS ANY KEY")
        game.press(" ")
        game.read(DEADLINE)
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
