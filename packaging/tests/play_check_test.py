"""./play on a machine that lacks what building the game needs: it names
every missing tool or library with its Debian package and the one
apt-get line that brings them, stops with a non-zero status, and builds
nothing. Each case runs a copy of the script with a PATH (and compiler
flags) that lack something."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from installed_play import main

SOURCES = os.environ["GAME_SOURCE_DIR"]
BASICS = ["bash", "cat", "dirname", "nproc"]
COMPILER = shutil.which("g++") or shutil.which("c++")
CMAKE = shutil.which("cmake")
MAKE = shutil.which("make") or shutil.which("ninja")


class PlayNamesWhatIsMissing(unittest.TestCase):
    def run_play(self, tools, environment=None):
        """Runs a copy of ./play whose PATH holds only `tools` (name: path)."""
        tree = tempfile.mkdtemp(prefix="vornal-play-")
        self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        os.mkdir(os.path.join(tree, "tools"))
        shutil.copy2(os.path.join(SOURCES, "play"), tree)
        shutil.copy2(os.path.join(SOURCES, "tools", "build_settings.sh"), os.path.join(tree, "tools"))
        path = os.path.join(tree, "path")
        os.mkdir(path)
        for name in BASICS:
            os.symlink(shutil.which(name), os.path.join(path, name))
        for name, target in tools.items():
            os.symlink(target, os.path.join(path, name))
        env = {"PATH": path, "HOME": tree, **(environment or {})}
        result = subprocess.run([os.path.join(tree, "play")], env=env, capture_output=True, text=True, timeout=60)
        return result, os.path.exists(os.path.join(tree, "build-play"))

    def test_each_missing_piece_is_named_with_its_package(self):
        self.assertTrue(COMPILER and CMAKE and MAKE, "the test needs g++, cmake and make or ninja")
        # A cmake that fails at once: when nothing is missing, ./play goes on
        # to its build, which then fails without building anything.
        failing_cmake = os.path.join(tempfile.mkdtemp(prefix="vornal-cmake-"), "cmake")
        self.addCleanup(shutil.rmtree, os.path.dirname(failing_cmake), ignore_errors=True)
        with open(failing_cmake, "w") as f:
            f.write("#!/bin/sh\nexit 3\n")
        os.chmod(failing_cmake, 0o755)
        everything = {"g++": COMPILER, "cmake": CMAKE, "make": MAKE}
        # A compiler that finds headers but no libraries to link.
        no_libraries = os.path.join(os.path.dirname(failing_cmake), "g++")
        with open(no_libraries, "w") as f:
            f.write(f'#!/bin/sh\ncase "$*" in *-print-file-name=*) echo libtinfo.so; exit 0;; esac\nexec {COMPILER} "$@"\n')
        os.chmod(no_libraries, 0o755)
        cases = [
            ("nothing but the shell", {}, {}, ["g++", "cmake", "make"]),
            ("no C++ compiler", {"cmake": CMAKE, "make": MAKE}, {}, ["g++"]),
            ("CXX naming a compiler that is not there", everything, {"CXX": "/nowhere/g++"}, ["g++"]),
            ("no cmake", {"g++": COMPILER, "make": MAKE}, {}, ["cmake"]),
            ("no make and no ninja", {"g++": COMPILER, "cmake": CMAKE}, {}, ["make"]),
            ("no ncursesw headers on the compiler's path", everything, {"CXXFLAGS": "-nostdinc"},
             ["libncurses-dev"]),
            ("no terminfo library within the compiler's reach", {**everything, "g++": no_libraries}, {},
             ["libncurses-dev"]),
            ("no cmake and no ncursesw headers", {"g++": COMPILER, "make": MAKE}, {"CXXFLAGS": "-nostdinc"},
             ["cmake", "libncurses-dev"]),
        ]
        for name, tools, environment, packages in cases:
            with self.subTest(name):
                result, built = self.run_play(tools, environment)
                self.assertNotEqual(result.returncode, 0)
                self.assertFalse(built, "a build folder was made")
                for package in packages:
                    self.assertIn(f"(Debian package {package})", result.stderr)
                lines = [line for line in result.stderr.splitlines() if "apt-get install" in line]
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertRegex(lines[0], rf"^  (sudo )?apt-get install {re.escape(' '.join(packages))}$")

        result, _ = self.run_play({**everything, "cmake": failing_cmake})
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn("apt-get", result.stderr)
        self.assertIn("The build failed", result.stderr)


if __name__ == "__main__":
    main()
