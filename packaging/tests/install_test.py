"""`cmake --install` into a fresh prefix gives a game that plays from there:
the launcher in bin, title and combat off the PATH in their own folder, and
a fight won and quit with the installed launcher, started by its name."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from installed_play import TmuxSession, main, play_a_fight, write_unbeatable_character

BUILD_DIR = os.environ["GAME_BUILD_DIR"]
PROGRAMS = "libexec/vornal-keeper"


def executable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


class InstalledGame(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="vornal-install-")
        self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.game = tempfile.mkdtemp(prefix="vornal-game-")
        self.addCleanup(shutil.rmtree, self.game, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_the_launcher_is_the_one_command_and_the_programs_are_off_the_path(self):
        self.assertTrue(executable(self.path("bin", "zuvav")))
        for program in ("title", "combat"):
            self.assertTrue(executable(self.path(PROGRAMS, program)), program)
            self.assertFalse(os.path.exists(self.path("bin", program)), program)
        version = subprocess.run([self.path("bin", "zuvav"), "--version"], check=True, capture_output=True,
                                 text=True).stdout
        self.assertRegex(version, r"^Vornal Keeper [0-9.]+\n$")

    def test_a_fight_is_played_from_the_installed_tree(self):
        write_unbeatable_character(self.game)
        # A `combat` of some other package on the PATH beside the launcher is
        # never the game's: it would leave a mark.
        decoy = self.path("bin", "combat")
        mark = os.path.join(self.game, "DECOY")
        with open(decoy, "w") as f:
            f.write(f"#!/bin/sh\ntouch {mark}\n")
        os.chmod(decoy, os.stat(decoy).st_mode | stat.S_IXUSR)
        with TmuxSession(env={"PATH": self.path("bin") + ":/usr/bin:/bin"}) as term:
            play_a_fight(self, term, f"zuvav --dir {self.game}", self.game)
        self.assertFalse(os.path.exists(mark))


if __name__ == "__main__":
    main()
