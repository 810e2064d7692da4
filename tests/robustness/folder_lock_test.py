"""One player per game folder, with the real launcher in real terminals
(tmux): a second launcher on a folder whose game is in a fight, and four
launchers started at once, are refused before they touch any file, whatever
was done to the folder's files; a launcher that is killed leaves no lock
behind; the programs it starts hold the folder with it, and a launcher
started right after a killed one waits for its fight to end and plays; and
stale temporary files of the game go when the lock is taken."""

import fcntl
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from combat_screen import clear_message_box, in_combat  # noqa: E402
from handoff_files import character, read_items, switches  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

ZUVAV = os.path.abspath(os.environ["ZUVAV_BINARY"])
REFUSAL = "this game is open in another terminal"
TITLE = "Press any key to continue"
LOCK_FILE = "ZUVAV.LCK"
FOLDER_IN_USE = 3  # the launcher's exit status for a game open elsewhere


def snapshot(folder):
    """Every file of the folder with its bytes and its last change."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            files[name] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def lock_is_free(folder):
    """Whether the folder's locks could be taken now, the launcher's on
    ZUVAV.LCK and the folder's own; they are released again at once."""
    for path, flags in ((os.path.join(folder, LOCK_FILE), os.O_RDWR), (folder, os.O_RDONLY | os.O_DIRECTORY)):
        fd = os.open(path, flags)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return False
        finally:
            os.close(fd)
    return True


def lock_freed(folder):
    """Whether the lock comes free within 15 s. The kernel lets go of a dead
    process's lock as it finishes with its files, a moment after the process
    is seen gone (combat, hung up by its launcher's death, may be ending by
    itself when it is killed)."""
    deadline = time.monotonic() + 15
    while not lock_is_free(folder):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def child_named(parent, name):
    """The process number of the parent's child program `name`."""
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                continue
            if int(fields[1]) == parent and comm == name:
                return int(entry)
        time.sleep(0.02)
    raise AssertionError(f"{name} was not started by {parent}")


def process_state(pid):
    """The state letter of a process (Z for a zombie), or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def wait_gone(pid):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        if process_state(pid) in (None, "Z"):
            return
        time.sleep(0.02)
    raise AssertionError(f"process {pid} did not end")


def holds_lock(pid, locked):
    """Whether one of the process's descriptors is the file or folder `locked` and carries a flock lock."""
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != locked:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                if any(line.startswith("lock:") and "FLOCK" in line for line in f):
                    return True
        except OSError:
            continue
    return False


class OnePlayerPerFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-lock-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        # Every enemy blow misses and every blow of the character too: nothing changes while it fights.
        with open(os.path.join(self.folder, "CHARACTR.BAK"), "w", newline="") as f:
            f.write(character(name="Holder", hp=5000, max_hp=5000, max_attack=1, experience=777,
                              switches=switches(on=(1,))))

    def session(self):
        term = TmuxSession()
        self.addCleanup(term.close)
        return term

    def launch(self, term):
        return term.start(ZUVAV, "--dir", self.folder)

    def expect_refused(self, term, token):
        self.assertEqual(term.wait_exit(token), FOLDER_IN_USE)
        screen = term.wait_for(REFUSAL)
        self.assertIn("zuvav: " + REFUSAL, screen.text())
        before, after = term.stty(token)
        self.assertEqual(before, after)
        self.assertFalse(term.alternate_screen())

    def fight(self, term):
        """From the title through the start menu into combat's command loop."""
        term.wait_for(TITLE)
        term.press("Enter")
        term.wait_for("(C) CONTINUE")
        term.press("Enter")
        term.wait_for(in_combat, what="the combat screen")
        term.wait_for("PRESS ANY KEY")
        term.press("Enter")
        clear_message_box(term)

    def quit_fight(self, term, token):
        term.type("q")
        self.assertEqual(term.wait_exit(token), 0)

    def test_a_second_launcher_while_the_first_fights_is_refused_and_touches_nothing(self):
        first, second = self.session(), self.session()
        token, _ = self.launch(first)
        self.fight(first)
        # combat has taken CHARACTR.BAK; the launcher's kept copy stands in for it.
        files = snapshot(self.folder)
        self.assertNotIn("CHARACTR.BAK", files)
        self.assertIn("CHARACTR.KEP", files)

        refused, _ = self.launch(second)
        self.expect_refused(second, refused)
        self.assertEqual(snapshot(self.folder), files)

        self.quit_fight(first, token)
        self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[:4], ["Holder", "WARRIOR", "1", "777"])
        self.assertTrue(os.path.samefile(os.path.join(self.folder, "CHARACTR.KEP"),
                                         os.path.join(self.folder, "CHARACTR.BAK")))
        # Once the first has ended, the folder is free for the next.
        token, _ = self.launch(second)
        self.fight(second)
        self.quit_fight(second, token)

    def test_of_four_launchers_started_at_once_one_plays_and_three_are_refused(self):
        go = self.folder + ".go"  # beside the folder, so that no launcher sees it
        self.addCleanup(lambda: os.path.exists(go) and os.remove(go))
        terms = [self.session() for _ in range(4)]
        tokens = [term.run(f"until [ -e {go} ]; do sleep 0.01; done; {ZUVAV} --dir {self.folder}")
                  for term in terms]
        before = snapshot(self.folder)
        open(go, "w").close()

        deadline = time.monotonic() + 15
        playing, refused = [], []
        while len(playing) + len(refused) < 4 and time.monotonic() < deadline:
            for index, (term, token) in enumerate(zip(terms, tokens)):
                if index in playing or index in refused:
                    continue
                if term.finished(token) is not None:
                    refused.append(index)
                elif TITLE in term.screen().text():
                    playing.append(index)
            time.sleep(0.02)
        self.assertEqual(len(playing), 1, f"playing: {playing}, refused: {refused}")
        self.assertEqual(len(refused), 3, f"playing: {playing}, refused: {refused}")
        for index in refused:
            self.expect_refused(terms[index], tokens[index])
            self.assertNotIn("File not found", terms[index].screen().text())
        # The three touched nothing; the one at its title has not yet either.
        after = snapshot(self.folder)
        self.assertIn(LOCK_FILE, after)
        del after[LOCK_FILE]
        self.assertEqual(after, before)

        winner, token = terms[playing[0]], tokens[playing[0]]
        self.fight(winner)
        self.quit_fight(winner, token)
        self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[:4], ["Holder", "WARRIOR", "1", "777"])

    def test_no_file_removed_or_replaced_lets_a_second_launcher_in(self):
        first, second = self.session(), self.session()
        token, _ = self.launch(first)
        self.fight(first)
        aside = tempfile.mkdtemp(prefix="vornal-aside-")
        self.addCleanup(shutil.rmtree, aside, ignore_errors=True)
        names = sorted(os.listdir(self.folder))
        self.assertIn(LOCK_FILE, names)
        for name in names:
            path, kept = os.path.join(self.folder, name), os.path.join(aside, name)
            for undo in ("rm", "mv"):
                with self.subTest(file=name, undo=undo):
                    os.rename(path, kept)  # as rm does, and kept to be put back
                    if undo == "mv":  # another plain file moved over the name
                        with open(os.path.join(self.folder, ".other"), "w") as f:
                            f.write("another file")
                        os.rename(os.path.join(self.folder, ".other"), path)
                    files = snapshot(self.folder)
                    # A replaced ZUVAV.LCK cannot be told from a fight that
                    # is ending: the second waits for it, then is refused.
                    started = time.monotonic()
                    refused, _ = self.launch(second)
                    self.assertEqual(second.wait_exit(refused, timeout=30), FOLDER_IN_USE)
                    self.assertIn("zuvav: " + REFUSAL, second.screen().text())
                    self.assertEqual(snapshot(self.folder), files)
                    if not (name == LOCK_FILE and undo == "mv"):
                        self.assertLess(time.monotonic() - started, 5, "refused only after a wait")
                    os.rename(kept, path)
                    second.run("clear")
        self.quit_fight(first, token)
        self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[:4], ["Holder", "WARRIOR", "1", "777"])

    def test_a_launcher_started_at_once_after_a_killed_one_waits_for_its_fight_and_plays(self):
        """The shell starts each launcher the moment the one before dies, as a
        player typing ahead would: each is killed in a fight, while its combat
        is still handing the character off when the next one starts."""
        term = self.session()
        runs = 10
        marks = tempfile.mkdtemp(prefix="vornal-pids-")
        self.addCleanup(shutil.rmtree, marks, ignore_errors=True)
        token = term.run(f"for run in $(seq 0 {runs}); do "
                         f"sh -c 'echo $$ > {marks}/$0.pid; exec \"$@\"' $run {ZUVAV} --dir {self.folder}; done")

        def launcher(run):
            path = os.path.join(marks, f"{run}.pid")
            deadline = time.monotonic() + 15
            while True:
                if os.path.exists(path):
                    with open(path) as f:
                        content = f.read()
                    if content.endswith("\n"):
                        return int(content)
                self.assertLess(time.monotonic(), deadline, f"launcher {run} did not start")
                time.sleep(0.01)

        for run in range(runs):
            with self.subTest(run=run):
                pid = launcher(run)
                self.fight(term)
                combat = child_named(pid, "combat")
                os.kill(pid, signal.SIGKILL)
                wait_gone(pid)
                launcher(run + 1)
                wait_gone(combat)
                self.assertNotIn(REFUSAL, term.screen().text())
        self.fight(term)
        self.assertIsNone(term.finished(token))
        self.quit_fight(term, token)
        self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[:4], ["Holder", "WARRIOR", "1", "777"])

    def test_the_wait_for_the_last_fight_is_told_and_ends_when_the_fight_has_ended(self):
        # A fight slow to hand its character off, its launcher gone: the
        # folder's own lock held as combat holds it, ZUVAV.LCK free. (A
        # stopped combat would not do: the kernel continues the stopped
        # members of a group its launcher's death left orphaned.)
        open(os.path.join(self.folder, LOCK_FILE), "w").close()
        fight = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, fight)
        fcntl.flock(fight, fcntl.LOCK_EX | fcntl.LOCK_NB)
        term = self.session()
        token, _ = self.launch(term)
        term.wait_for("zuvav: the last fight in this folder is ending...")
        self.assertNotIn(TITLE, term.screen().text())
        fcntl.flock(fight, fcntl.LOCK_UN)  # the fight has written its files and ended
        self.fight(term)
        self.quit_fight(term, token)
        self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[:4], ["Holder", "WARRIOR", "1", "777"])

    def test_a_killed_launcher_leaves_no_lock(self):
        os.remove(os.path.join(self.folder, "CHARACTR.BAK"))
        first, second = self.session(), self.session()
        _, pid = self.launch(first)
        first.wait_for(TITLE)
        first.press("Enter")
        first.wait_for("(N) NEW CHARACTER")
        os.kill(pid, signal.SIGKILL)
        wait_gone(pid)
        self.assertTrue(lock_is_free(self.folder))

        token, _ = self.launch(second)
        second.wait_for(TITLE)
        second.press("Enter")
        second.wait_for("(N) NEW CHARACTER")  # a key typed before the menu is up may be taken by the title
        second.press_and_wait("q", lambda s: second.finished(token) is not None, what="the launcher's end")
        self.assertEqual(second.wait_exit(token), 0)

    def test_the_programs_it_starts_hold_the_lock_too_and_a_killed_game_leaves_none(self):
        term = self.session()
        _, launcher = self.launch(term)
        self.fight(term)
        combat = child_named(launcher, "combat")
        self.assertTrue(holds_lock(combat, self.folder), "combat does not hold the folder's lock")
        self.assertFalse(holds_lock(combat, os.path.join(self.folder, LOCK_FILE)),
                         "combat holds the launcher's lock")
        for pid in (launcher, combat):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # combat, hung up when its launcher died, has ended already
            wait_gone(pid)
        self.assertTrue(lock_freed(self.folder))

    def test_stale_temporary_files_of_the_game_go_when_the_lock_is_taken(self):
        ended = os.fork()
        if ended == 0:
            os._exit(0)
        os.waitpid(ended, 0)
        stale = f".CHARACTR.BAK.{ended}.tmp"
        foreign = f".NOTES.TXT.{ended}.tmp"
        for name in (stale, foreign):
            with open(os.path.join(self.folder, name), "w") as f:
                f.write("half a file")
        term = self.session()
        token, _ = self.launch(term)
        term.wait_for(TITLE)
        self.assertFalse(os.path.exists(os.path.join(self.folder, stale)))
        self.assertTrue(os.path.exists(os.path.join(self.folder, foreign)))
        self.fight(term)
        self.quit_fight(term, token)


if __name__ == "__main__":
    unittest.main()
