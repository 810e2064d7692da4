"""Runs the game's programs in a real terminal emulator (tmux) for end-to-end tests.

Each session gets a private tmux server (its own socket, no configuration
file), an explicit size, TERM and LANG, and an escape-time of 0 so that an Esc
reaches the program at once. A shell runs in the pane, so a test can record
`stty -g` before and after a program and read its exit status. Tests wait for
the screen to show what they expect (polling with a deadline), never for fixed
times.

A quiet screen proves nothing: it cannot tell "not yet" from "never". After
keys that should change nothing, a test presses a key whose effect is
visible (`press_and_wait`) and waits for that effect; the keys before it
have then been taken, and the screen can be compared.

Everything a session makes (the server's socket, the marks of the commands,
the working folder unless the test names its own) lies in one temporary
folder, removed when the session closes, also when a test fails or the
session cannot start.
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

DEFAULT_TIMEOUT = 15.0

# The standard text colours by number, as the game uses them, from the SGR
# codes tmux reports: 30-37/90-97, 38;5;N, and bold for the bright half on
# 8-colour terminals.
_ANSI_TO_TEXT = {0: 0, 1: 4, 2: 2, 3: 6, 4: 1, 5: 5, 6: 3, 7: 7}


class Cell:
    __slots__ = ("ch", "color")

    def __init__(self, ch=" ", color=7):
        self.ch = ch
        self.color = color


def _text_color(ansi, bright):
    return _ANSI_TO_TEXT[ansi % 8] + (8 if bright or ansi >= 8 else 0)


def parse_capture(text, width, height):
    """Turns `capture-pane -p -e` output into rows of Cells (foreground colours only)."""
    rows = []
    for line in text.split("\n")[:height]:
        cells = []
        fg = None  # None: the terminal's default colour
        bold = False
        i = 0
        while i < len(line):
            ch = line[i]
            if ch == "\x1b":
                match = re.match(r"\x1b\[([0-9;]*)m", line[i:])
                if match:
                    params = [int(p) if p else 0 for p in match.group(1).split(";")] if match.group(1) else [0]
                    j = 0
                    while j < len(params):
                        p = params[j]
                        if p == 0:
                            fg, bold = None, False
                        elif p == 1:
                            bold = True
                        elif p == 22:
                            bold = False
                        elif 30 <= p <= 37:
                            fg = p - 30
                        elif 90 <= p <= 97:
                            fg = p - 90 + 8
                        elif p == 39:
                            fg = None
                        elif p == 38 and j + 2 < len(params) and params[j + 1] == 5:
                            fg = params[j + 2]
                            j += 2
                        j += 1
                    i += len(match.group(0))
                    continue
                # Other escape sequences (charset changes) carry no cell.
                match = re.match(r"\x1b[()][0-9A-Za-z]|\x1b\[[0-9;?]*[A-Za-z]", line[i:])
                i += len(match.group(0)) if match else 1
                continue
            color = 7 if fg is None else _text_color(fg, bold)
            if fg is None and bold:
                color = 15
            cells.append(Cell(ch, color))
            i += 1
        while len(cells) < width:
            cells.append(Cell())
        rows.append(cells[:width])
    while len(rows) < height:
        rows.append([Cell() for _ in range(width)])
    return rows


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name: state, ppid, pgrp, session, ...; None when gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def _session_members(leader):
    """Every process of the terminal session that the pane's shell leads, orphans of its jobs included."""
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(entry)
            if fields is not None and int(fields[3]) == leader:
                members.append(int(entry))
    return members


def _wait_ended(pids, timeout=10.0):
    """Waits until the processes have ended (zombies count as ended); kills what is left at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        alive = [pid for pid in pids if (_stat_fields(pid) or ["Z"])[0] not in ("Z", "X")]
        if not alive:
            return
        if time.monotonic() >= deadline:
            for pid in alive:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            return
        time.sleep(0.02)


class TmuxSession:
    """A shell in a private tmux server, in a folder of the test's choosing."""

    def __init__(self, width=80, height=24, cwd=None, term="xterm-256color", lang="C.UTF-8", env=None):
        self.width = width
        self.height = height
        self.home = tempfile.mkdtemp(prefix="vornal-e2e-")
        self.socket = os.path.join(self.home, "tmux")
        self.marker_dir = os.path.join(self.home, "marks")
        self._server = False
        try:
            os.mkdir(self.marker_dir)
            if cwd is None:
                cwd = os.path.join(self.home, "folder")
                os.mkdir(cwd)
            self.cwd = cwd
            environment = {"TERM": term, "LANG": lang, "LC_ALL": lang, "HOME": os.environ.get("HOME", "/root"),
                           "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PS1": "$ "}
            if env:
                environment.update(env)
            self.environment = environment
            self._server = True
            self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height), "-s", "main",
                       "-c", self.cwd,
                       "env -i " + " ".join(f"{k}={shlex.quote(v)}" for k, v in environment.items()) +
                       " bash --norc --noprofile")
            self._tmux("set-option", "-g", "escape-time", "0")
            self._tmux("set-option", "-g", "status", "off")
            self._tmux("set-option", "-g", "default-terminal", term)
            self._tmux("set-window-option", "-g", "remain-on-exit", "on")
            self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
            self.wait_for(lambda screen: "$" in screen.text(), timeout=DEFAULT_TIMEOUT, what="a shell prompt")
        except BaseException:
            self.close()
            raise

    # --- tmux ---

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def close(self):
        """Ends the server and everything in its pane, and removes the session's folder.

        Closing the pane hangs up its programs, which may still write their
        files on the way out: the session waits for every process of the
        pane's session to be gone, so that nothing writes into a folder the
        test removes after it."""
        if self._server:
            self._server = False
            leader = self._tmux("display-message", "-p", "-t", "main", "#{pane_pid}", check=False).stdout.strip()
            members = _session_members(int(leader)) if leader.isdigit() else []
            self._tmux("kill-server", check=False)
            _wait_ended(members)
        shutil.rmtree(self.home, ignore_errors=True)

    def resize(self, width, height):
        """Changes the terminal's size, as dragging the window's edge does."""
        self.width, self.height = width, height
        self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    def record_output(self, path):
        """From now on, copies every byte the pane's programs send to the
        terminal into the file `path` (tmux's pipe-pane), as the terminal
        receives them."""
        self._tmux("pipe-pane", "-o", "-t", "main", f"cat > {shlex.quote(path)}")

    def recorded(self, path, complete, timeout=DEFAULT_TIMEOUT):
        """Ends the recording once complete(bytes) holds of what it holds
        (the copy is made by a process of its own, which may lag); returns
        the bytes."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                data = b""
            if complete(data):
                self._tmux("pipe-pane", "-t", "main")
                return data
            if time.monotonic() >= deadline:
                raise AssertionError(f"the recording stayed incomplete; it ends with {data[-200:]!r}")
            time.sleep(0.05)

    def hang_up(self):
        """Closes the terminal under the running programs (they get SIGHUP)."""
        self._tmux("kill-pane", "-t", "main", check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- input ---

    def type(self, text):
        """Types the characters literally."""
        self._tmux("send-keys", "-t", "main", "-l", text)

    def press(self, *keys):
        """Presses named keys: Enter, Escape, Up, F1, C-c, ..."""
        self._tmux("send-keys", "-t", "main", *keys)

    def paste(self, text):
        """Pastes the text as a terminal does: marked as a paste (bracketed)
        when the program asked for bracketed paste, else as typed keys."""
        self._tmux("set-buffer", "-b", "vornal-paste", text)
        self._tmux("paste-buffer", "-p", "-d", "-b", "vornal-paste", "-t", "main")

    def send_bytes(self, data):
        """Sends raw bytes as the terminal would (escape sequences, UTF-8)."""
        hexes = ["0x%02x" % b for b in data]
        self._tmux("send-keys", "-t", "main", "-H", *hexes)

    def run(self, command):
        """Runs a shell command in the pane and returns a token for wait_exit.

        The terminal settings are recorded before and after the command."""
        token = uuid.uuid4().hex[:8]
        mark = os.path.join(self.marker_dir, token)
        line = (f"stty -g > {mark}.before; {command}; echo $? > {mark}.status; "
                f"stty -g > {mark}.after; tput cnorm >/dev/null 2>&1; true")
        self.type(line)
        self.press("Enter")
        return token

    def start(self, *argv, timeout=DEFAULT_TIMEOUT):
        """Runs a program in the pane like `run`; returns the run's token and the program's process number."""
        pid_file = os.path.join(self.marker_dir, uuid.uuid4().hex[:8] + ".pid")
        words = " ".join(shlex.quote(word) for word in argv)
        return self._started(f"sh -c 'echo $$ > {pid_file}; exec \"$0\" \"$@\"' {words}", pid_file, argv[0], timeout)

    def start_keeping_status(self, *argv, timeout=DEFAULT_TIMEOUT):
        """`start` for a program that may end by Ctrl-C or Ctrl-\\.

        An interactive shell drops the rest of its command line when a
        program ends by one of them, and with it the record of the status.
        So the program runs under a shell that waits through both (the
        program itself gets them as usual) and passes the status on."""
        wrapper = os.path.join(self.marker_dir, "keep-status.sh")
        if not os.path.exists(wrapper):
            with open(wrapper, "w") as f:
                f.write("trap : INT QUIT\n"
                        "sh -c 'echo $$ > \"$0\"; exec \"$@\"' \"$@\"\n"
                        "exit $?\n")
        pid_file = os.path.join(self.marker_dir, uuid.uuid4().hex[:8] + ".pid")
        return self._started(f"sh {wrapper} {pid_file} " + " ".join(shlex.quote(word) for word in argv), pid_file,
                             argv[0], timeout)

    def _started(self, command, pid_file, program, timeout):
        """Runs the command; returns the run's token and the number the program wrote into pid_file."""
        token = self.run(command)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(pid_file) and os.path.getsize(pid_file) > 0:
                with open(pid_file) as f:
                    content = f.read()
                if content.endswith("\n"):
                    return token, int(content)
            time.sleep(0.02)
        raise AssertionError(f"{program} did not start; screen:\n{self.screen().text()}")

    def finished(self, token):
        """The exit status of a command started by run, or None while it runs."""
        path = os.path.join(self.marker_dir, token + ".after")
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(os.path.join(self.marker_dir, token + ".status")) as f:
                return int(f.read().strip())
        return None

    def wait_exit(self, token, timeout=DEFAULT_TIMEOUT):
        """Waits for a command started by run to end; returns its exit status."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            status = self.finished(token)
            if status is not None:
                return status
            time.sleep(0.05)
        raise AssertionError(f"the program did not end within {timeout} s; screen:\n{self.screen().text()}")

    def stty(self, token):
        """The terminal settings before and after the command."""
        with open(os.path.join(self.marker_dir, token + ".before")) as f:
            before = f.read().strip()
        with open(os.path.join(self.marker_dir, token + ".after")) as f:
            after = f.read().strip()
        return before, after

    # --- output ---

    def screen(self):
        result = self._tmux("capture-pane", "-t", "main", "-p", "-e", "-N")
        return Screen(parse_capture(result.stdout, self.width, self.height))

    def cursor_visible(self):
        result = self._tmux("display-message", "-p", "-t", "main", "#{cursor_flag}")
        return result.stdout.strip() == "1"

    def alternate_screen(self):
        result = self._tmux("display-message", "-p", "-t", "main", "#{alternate_on}")
        return result.stdout.strip() == "1"

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, what="the expected screen"):
        """Polls the screen until predicate(screen) holds; returns that screen."""
        if isinstance(predicate, str):
            wanted = predicate
            predicate = lambda screen: wanted in screen.text()
            what = repr(wanted)
        deadline = time.monotonic() + timeout
        screen = self.screen()
        while time.monotonic() < deadline:
            screen = self.screen()
            if predicate(screen):
                return screen
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen:\n{screen.text()}")

    def press_and_wait(self, key, predicate, timeout=DEFAULT_TIMEOUT, what="the key's effect"):
        """Sends a key (one character typed, or a named key) and waits for its visible effect.

        Keys are taken in order, so once the effect shows, every key sent
        before it has been taken too: this is how a test knows that keys
        which should do nothing have done nothing."""
        if len(key) == 1:
            self.type(key)
        else:
            self.press(key)
        return self.wait_for(predicate, timeout=timeout, what=what)


class Screen:
    """A captured screen: rows of Cells, 1-based access like the game's."""

    def __init__(self, rows):
        self.rows = rows

    def row(self, row):
        return "".join(cell.ch for cell in self.rows[row - 1])

    def at(self, row, column):
        return self.rows[row - 1][column - 1]

    def text_at(self, row, column, length):
        return self.row(row)[column - 1:column - 1 + length]

    def color_at(self, row, column):
        return self.at(row, column).color

    def text(self):
        return "\n".join(self.row(r).rstrip() for r in range(1, len(self.rows) + 1))
