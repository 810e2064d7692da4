"""Text from outside reaches the terminal as text: the real programs, with
escape sequences, C1 controls and broken UTF-8 in an option, a folder's
path and TERM, write no control character on their standard error. Their
standard input and output are a pseudo-terminal, as a player's are; their
standard error is read byte for byte."""

import fcntl
import os
import pty
import shutil
import subprocess
import tempfile
import unittest

ZUVAV = os.path.abspath(os.environ["ZUVAV_BINARY"])
COMBAT = os.path.abspath(os.environ["COMBAT_BINARY"])
TITLE = os.path.abspath(os.environ["TITLE_BINARY"])

HOSTILE = {
    "ESC and CSI": (b"a\x1b[2Jb", b"a^[[2Jb"),
    "BEL and an OSC": (b"a\x1b]0;owned\x07b", b"a^[]0;owned^Gb"),
    "a lone C1 CSI": (b"a\x9b2Jb", b"a\\x9b2Jb"),
    "a C1 control in UTF-8": (b"a\xc2\x9b2Jb", b"a\\xc2\\x9b2Jb"),
    "broken UTF-8": (b"a\xe2\x95b", b"a\\xe2\\x95b"),
}


def raw_controls(data):
    """The bytes a terminal would act on: C0 but line ends, DEL, C1 and
    bytes that are not UTF-8."""
    text = data.replace(b"\n", b"")
    bad = [b for b in text if b < 0x20 or b == 0x7F]
    try:
        decoded = text.decode("utf-8")
    except UnicodeDecodeError:
        return ["not UTF-8"]
    return bad + [c for c in decoded if 0x80 <= ord(c) <= 0x9F]


class OutsideTextOnTheStandardError(unittest.TestCase):
    def setUp(self):
        self.parent = tempfile.mkdtemp(prefix="vornal-outside-")
        self.addCleanup(shutil.rmtree, self.parent, ignore_errors=True)

    def run_program(self, argv, term=b"xterm-256color"):
        """Runs with a pseudo-terminal for input and output; returns the status and the standard error."""
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        environment = {key: value for key, value in os.environb.items() if key != b"TERM"}
        environment[b"TERM"] = term
        environment[b"HOME"] = os.fsencode(self.parent)
        try:
            result = subprocess.run(argv, stdin=follower, stdout=follower, stderr=subprocess.PIPE, env=environment,
                                    timeout=30)
        finally:
            os.close(follower)
        return result.returncode, result.stderr

    def each(self, make):
        for what, (hostile, shown) in HOSTILE.items():
            with self.subTest(what):
                status, written = make(hostile)
                self.assertEqual(raw_controls(written), [], written)
                self.assertIn(shown, written)
                yield status, written

    def test_an_option_the_launcher_does_not_take(self):
        for status, written in self.each(lambda h: self.run_program([ZUVAV, b"--" + h])):
            self.assertEqual(status, 2)
            self.assertTrue(written.startswith(b"zuvav: unknown option: --a"), written)

    def test_a_game_folder_that_is_a_file(self):
        def make(hostile):
            path = os.path.join(os.fsencode(self.parent), hostile)
            with open(path, "w") as f:
                f.write("not a folder")
            return self.run_program([ZUVAV, b"--dir", path])
        for status, written in self.each(make):
            self.assertEqual(status, 1)
            self.assertIn(b"cannot use the game folder", written)

    def test_a_game_folder_open_in_another_terminal(self):
        def make(hostile):
            folder = os.path.join(os.fsencode(self.parent), hostile)
            os.makedirs(folder, exist_ok=True)
            fd = os.open(os.path.join(folder, b"ZUVAV.LCK"), os.O_RDWR | os.O_CREAT)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)  # as a launcher at work holds it
                return self.run_program([ZUVAV, b"--dir", folder])
            finally:
                os.close(fd)
        for status, written in self.each(make):
            self.assertEqual(status, 3)
            self.assertIn(b"this game is open in another terminal", written)

    def test_the_hall_of_fame_of_a_folder_that_does_not_exist(self):
        for status, written in self.each(
                lambda h: self.run_program([ZUVAV, b"--scores", b"--dir", os.path.join(os.fsencode(self.parent), h)])):
            self.assertEqual(status, 1)
            self.assertIn(b"cannot read the hall of fame", written)

    def test_a_terminal_type_of_escape_codes_for_every_program(self):
        for program, argv in ((b"zuvav", [ZUVAV]), (b"combat", [COMBAT, "/KV_COMBAT"]), (b"title", [TITLE, "/KV_TITLE"])):
            for status, written in self.each(lambda h: self.run_program(argv, term=h)):
                self.assertEqual(status, 1, program)
                self.assertIn(b"is not a terminal type known here", written)


if __name__ == "__main__":
    unittest.main()
