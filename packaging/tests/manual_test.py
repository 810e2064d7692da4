"""The manual page zuvav(6): it renders without a warning, and it keeps up
with the launcher: every option --help lists, every file of the game
folder, every environment variable the programs read, the version."""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from installed_play import main

MANUAL = os.environ["GAME_MANUAL"]
ZUVAV = os.environ["ZUVAV_BINARY"]
SOURCES = os.environ["GAME_SOURCE_DIR"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS"]


def rendered():
    """The page as `man` shows it on an 80-column terminal, as plain text."""
    environment = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
    result = subprocess.run(["man", "--warnings", "-l", MANUAL], capture_output=True, text=True, env=environment)
    text = re.sub(r".\x08", "", result.stdout)  # overstrikes for bold and underline
    return result, text


def sections(text):
    """The page's sections by heading."""
    found = {}
    current = None
    for line in text.splitlines():
        if line and not line[0].isspace() and line.upper() == line and not line.startswith("ZUVAV("):
            current = line.strip()
            found[current] = ""
        elif current:
            found[current] += line + "\n"
    return {name: " ".join(body.split()) for name, body in found.items()}


def run_zuvav(*arguments):
    return subprocess.run([ZUVAV, *arguments], capture_output=True, text=True)


class Manual(unittest.TestCase):
    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_groff_finds_nothing_to_warn_about(self):
        result = subprocess.run(["groff", "-ww", "-z", "-t", "-man", MANUAL], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_man_renders_every_section_without_a_warning(self):
        result, text = rendered()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual([name for name in SECTIONS if name not in sections(text)], [])
        footer = [line for line in text.splitlines() if line.strip()][-1]
        self.assertIn(run_zuvav("--version").stdout.strip(), footer)

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_it_names_every_option_and_every_file_that_help_names(self):
        page = sections(rendered()[1])
        help_text = run_zuvav("--help").stdout
        options = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", help_text))
        self.assertTrue(options, help_text)
        self.assertEqual(sorted(o for o in options if o not in page["OPTIONS"]), [])
        files = set(re.findall(r"\b[A-Z0-9]{1,8}\.[A-Z]{3}\b", help_text))
        self.assertTrue(files, help_text)
        self.assertEqual(sorted(f for f in files if f not in page["FILES"]), [])

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_it_names_every_environment_variable_the_programs_read(self):
        read = set()
        for folder, _, names in os.walk(SOURCES):
            top = os.path.relpath(folder, SOURCES).split(os.sep)[0]
            if top.startswith(("build", ".")) and top != ".":
                continue
            for name in names:
                if name.endswith((".cpp", ".h")) and not name.endswith("_test.cpp"):
                    with open(os.path.join(folder, name), errors="replace") as f:
                        read |= set(re.findall(r'getenv\("([A-Z_]+)"\)', f.read()))
        self.assertIn("HOME", read)
        environment = sections(rendered()[1])["ENVIRONMENT"]
        self.assertEqual(sorted(v for v in read if v not in environment), [])

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_the_exit_statuses_include_those_of_a_bad_command_line_and_a_plain_question(self):
        statuses = sections(rendered()[1])["EXIT STATUS"]
        for arguments in (["--no-such-option"], ["--dir"], ["--version"], ["--help"]):
            status = run_zuvav(*arguments).returncode
            self.assertRegex(statuses, rf"(^| ){status} ", arguments)

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_the_exit_status_of_a_game_open_elsewhere_is_its_own_and_documented(self):
        statuses = sections(rendered()[1])["EXIT STATUS"]
        with tempfile.TemporaryDirectory(prefix="vornal-manual-") as folder:
            with open(os.path.join(folder, "ZUVAV.LCK"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)  # as a launcher playing there holds it
                # On a terminal, as a player starts it: redirected, it would refuse before the lock.
                master, terminal = os.openpty()
                try:
                    result = subprocess.run([ZUVAV, "--dir", folder], stdin=terminal, stdout=terminal,
                                            stderr=subprocess.PIPE, text=True, env=dict(os.environ, TERM="xterm"))
                finally:
                    os.close(terminal)
                    os.close(master)
        self.assertIn("this game is open in another terminal", result.stderr)
        self.assertNotIn(result.returncode, (0, 1, 2))
        self.assertRegex(statuses, rf"(^| ){result.returncode} The game is open in another terminal")


if __name__ == "__main__":
    main()
