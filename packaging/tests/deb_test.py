"""The Debian package made by packaging/build-deb: its metadata and files,
lintian's verdict, and a fight played from the package unpacked with
`dpkg -x` into a fresh root."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from installed_play import TmuxSession, main, play_a_fight, write_unbeatable_character

PACKAGE_DIR = os.environ["GAME_PACKAGE_DIR"]
VERSION = os.environ["GAME_VERSION"]

# Every file the package holds, and nothing else.
FILES = {
    "./usr/games/zuvav",
    "./usr/lib/games/vornal-keeper/combat",
    "./usr/lib/games/vornal-keeper/title",
    "./usr/share/doc/vornal-keeper/changelog.gz",
    "./usr/share/doc/vornal-keeper/copyright",
    "./usr/share/man/man6/zuvav.6.gz",
}


def the_package():
    found = glob.glob(os.path.join(PACKAGE_DIR, "vornal-keeper_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one package in {PACKAGE_DIR}, found {found}")
    return found[0]


def field(package, name):
    return subprocess.run(["dpkg-deb", "-f", package, name], check=True, capture_output=True,
                          text=True).stdout.strip()


class Package(unittest.TestCase):
    def test_the_metadata_names_the_game_its_version_and_what_it_needs(self):
        package = the_package()
        self.assertEqual(field(package, "Package"), "vornal-keeper")
        self.assertEqual(field(package, "Version"), VERSION)
        self.assertEqual(field(package, "Section"), "games")
        architecture = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                                      text=True).stdout.strip()
        self.assertEqual(field(package, "Architecture"), architecture)
        self.assertTrue(field(package, "Description").startswith("role-playing game"))
        # What dpkg-shlibdeps found in the binaries and curses, which they
        # load only when they need it, each with the version it needs; the
        # C++ runtime is linked in, so it is not among them.
        depends = [d.strip() for d in field(package, "Depends").split(",")]
        names = {re.match(r"[a-z0-9.+-]+", d).group(0) for d in depends}
        self.assertLessEqual({"libc6", "libncursesw6"}, names, depends)
        self.assertLessEqual(names, {"libc6", "libncursesw6", "libtinfo6"}, depends)
        for dependency in depends:
            self.assertRegex(dependency, r"^[a-z0-9.+-]+ \(>= [^)]+\)$")

    def test_it_holds_the_programs_the_manual_page_and_the_copyright_only(self):
        listing = subprocess.run(["dpkg-deb", "-c", the_package()], check=True, capture_output=True,
                                 text=True).stdout
        entries = [line.split()[-1] for line in listing.splitlines()]
        files = {entry for entry in entries if not entry.endswith("/")}
        self.assertEqual(files, FILES)
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        for program in ("./usr/games/zuvav", "./usr/lib/games/vornal-keeper/combat",
                        "./usr/lib/games/vornal-keeper/title"):
            self.assertEqual(modes[program], "-rwxr-xr-x", program)

    def test_a_fight_is_played_from_the_unpacked_package(self):
        root = tempfile.mkdtemp(prefix="vornal-deb-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        subprocess.run(["dpkg", "-x", the_package(), root], check=True)
        zuvav = os.path.join(root, "usr", "games", "zuvav")
        version = subprocess.run([zuvav, "--version"], check=True, capture_output=True, text=True).stdout
        self.assertEqual(version, f"Vornal Keeper {VERSION}\n")
        game = os.path.join(root, "game")
        os.mkdir(game)
        write_unbeatable_character(game)
        with TmuxSession(env={"PATH": os.path.join(root, "usr", "games") + ":/usr/bin:/bin"}) as term:
            play_a_fight(self, term, f"zuvav --dir {game}", game)


class Lintian(unittest.TestCase):
    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_and_no_warning(self):
        # lintian leaves scratch files in TMPDIR: a folder of the test's own takes them.
        scratch = tempfile.mkdtemp(prefix="vornal-lintian-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        result = subprocess.run(["lintian", "--fail-on", "error,warning", the_package()],
                                capture_output=True, text=True, env=dict(os.environ, TMPDIR=scratch))
        findings = [line for line in result.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(findings, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    main()
