"""The real programs in a real terminal (tmux) against the ways a player's
terminal misbehaves: every way of ending (normal, fatal, SIGTERM, Ctrl-C,
SIGHUP, the window closed) leaves the terminal's modes as they were, the
cursor visible and the hand-off files the moment calls for; Ctrl-Z and a
resize repaint the whole screen; a window too small shows a notice; keys
that are not the game's change nothing."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from combat_screen import STATS_HEADING, clear_message_box, in_combat, message_box  # noqa: E402
from combat_screen import MENU_LAST as MENU  # noqa: E402
from handoff_files import character as character_file, configuration, game_data, lay_files, read  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

COMBAT = os.path.abspath(os.environ["COMBAT_BINARY"])
TITLE = os.path.abspath(os.environ["TITLE_BINARY"])

SWITCHES = ("ON",) * 8 + ("S9", "S10", "S11")
SWITCH_LINE = ",".join(f'"{s}"' for s in SWITCHES)


def character(hp=100, max_hp=250):
    # A maximum attack of 1 and switch1 on: no blow lands, whatever the clock rolls.
    return character_file(hp=hp, max_hp=max_hp, max_attack=1, switches=SWITCHES)


FRAME_CORNER = "╔"


def wait_for_file(folder, name, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        content = read(folder, name)
        if content:
            return content
        time.sleep(0.05)
    raise AssertionError(f"{name} was not written")


class Terminal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-robust-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def lay_files(self, hp=100, with_game_data=True):
        lay_files(self.folder, VORNAL1_CFG=configuration(), GAMEDATA_TMP=game_data() if with_game_data else None,
                  CHARACTR_BAK=character(hp))

    def start(self, term, program, token):
        """Starts a program in the pane; returns the token of the run and its pid."""
        return term.start(program, token)

    def start_combat(self, term):
        """Starts combat and answers the first announcement: the command loop waits."""
        run, pid = self.start(term, COMBAT, "/KV_COMBAT")
        term.wait_for(MENU)
        term.wait_for("PRESS ANY KEY")
        term.type(" ")
        term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the command loop")
        return run, pid

    def expect_terminal_restored(self, term, run, status):
        self.assertEqual(term.wait_exit(run), status)
        before, after = term.stty(run)
        self.assertEqual(before, after, "the terminal's modes were not restored")
        self.assertTrue(term.cursor_visible(), "the cursor was left hidden")
        self.assertFalse(term.alternate_screen(), "the alternate screen was left on")

    def expect_hand_off(self, step):
        self.assertEqual(read(self.folder, "OPTIONS.DAT"), f'"{step}"\r\n')
        lines = read(self.folder, "CHARACTR.BAK").split("\r\n")
        self.assertEqual(len(lines), 10)  # nine lines and the end of the last
        return lines

    # --- every way of ending ---

    def test_each_way_of_ending_restores_the_terminal_and_hands_off(self):
        endings = [
            ("quit key", lambda term, pid: term.type("q"), 0),
            ("Esc", lambda term, pid: term.press("Escape"), 0),
            ("Ctrl-C", lambda term, pid: term.press("C-c"), 0),
            ("SIGTERM", lambda term, pid: os.kill(pid, signal.SIGTERM), 0),
            ("SIGHUP", lambda term, pid: os.kill(pid, signal.SIGHUP), 0),
            ("Ctrl-\\", lambda term, pid: term.press("C-\\"), 0),
        ]
        for name, end, status in endings:
            with self.subTest(ending=name), TmuxSession(cwd=self.folder) as term:
                self.lay_files()
                run, pid = self.start_combat(term)
                self.assertFalse(term.cursor_visible())
                end(term, pid)
                self.expect_terminal_restored(term, run, status)
                lines = self.expect_hand_off("QUIT")
                self.assertEqual(lines[8], SWITCH_LINE)

    def test_a_signal_to_a_dead_character_hands_off_the_defeat(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files(hp=-5)
            run, pid = self.start_combat(term)
            os.kill(pid, signal.SIGTERM)
            self.expect_terminal_restored(term, run, 0)
            lines = self.expect_hand_off("DEAD")
            self.assertEqual(lines[3], "-5,250")
            self.assertEqual(lines[8], ",".join(['"OFF"'] * 8) + ',"S9","S10","S11"')

    def test_a_signal_before_any_key_is_awaited_is_acted_on_at_the_first_read(self):
        # strace sends SIGTERM while start-up deletes GAMEDATA.TMP, long before the first key read.
        if subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True).returncode != 0:
            self.skipTest("strace cannot trace here")
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            # LeakSanitizer cannot work under ptrace: a sanitized build would fail for that alone.
            run = term.run("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=unlink,unlinkat "
                           "-e inject=unlink:signal=TERM:when=1 -e inject=unlinkat:signal=TERM:when=1 "
                           f"{COMBAT} /KV_COMBAT")
            self.expect_terminal_restored(term, run, 0)
            self.expect_hand_off("QUIT")
            self.assertIsNone(read(self.folder, "GAMEDATA.TMP"))

    def test_closing_the_window_hands_off(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            self.start_combat(term)
            term.hang_up()
            self.assertEqual(wait_for_file(self.folder, "OPTIONS.DAT"), '"QUIT"\r\n')
            self.assertEqual(len(wait_for_file(self.folder, "CHARACTR.BAK").split("\r\n")), 10)

    def test_a_fatal_error_restores_the_terminal_and_names_the_file(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files(with_game_data=False)
            run, _ = self.start(term, COMBAT, "/KV_COMBAT")
            self.expect_terminal_restored(term, run, 1)
            self.assertIn("File not found: GAMEDATA.TMP", term.screen().text())
            self.assertEqual(read(self.folder, "CHARACTR.BAK"), character())
            self.assertIsNone(read(self.folder, "OPTIONS.DAT"))

    def test_title_ends_on_each_signal_with_the_terminal_restored(self):
        endings = [
            ("Ctrl-C", lambda term, pid: term.press("C-c")),
            ("SIGTERM", lambda term, pid: os.kill(pid, signal.SIGTERM)),
            ("SIGHUP", lambda term, pid: os.kill(pid, signal.SIGHUP)),
        ]
        for name, end in endings:
            with self.subTest(ending=name), TmuxSession(cwd=self.folder) as term:
                run, pid = self.start(term, TITLE, "/KV_TITLE")
                term.wait_for("Press any key to continue")
                end(term, pid)
                self.expect_terminal_restored(term, run, 0)
                self.assertNotIn("Fatal", term.screen().text())

    # --- suspend, resize ---

    def test_ctrl_z_gives_the_terminal_back_and_fg_repaints_the_whole_screen(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term)
            term.press("C-z")
            # The shell takes the stopped job's status and records the modes as it gets them back.
            self.expect_terminal_restored(term, run, 128 + signal.SIGTSTP)
            term.type("clear; fg; echo $? > .fg_status; stty -g > .fg_after")
            term.press("Enter")
            # The whole screen again: the frame's corners and menu in place, the shell's line painted over.
            screen = term.wait_for(lambda s: in_combat(s) and s.text_at(1, 5, 1) == FRAME_CORNER
                                   and s.text_at(22, 16, len(MENU)) == MENU and "fg_status" not in s.text(),
                                   what="the whole screen repainted")
            self.assertFalse(term.cursor_visible())
            term.type("q")
            self.assertEqual(wait_for_file(self.folder, ".fg_after").strip(), term.stty(run)[0])
            self.assertEqual(read(self.folder, ".fg_status").strip(), "0")
            self.assertTrue(term.cursor_visible())
            self.expect_hand_off("QUIT")

    def test_a_window_too_small_shows_a_notice_and_the_game_comes_back(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term)
            full = clear_message_box(term).text()
            for width, height in ((60, 24), (80, 20), (30, 5)):
                with self.subTest(size=(width, height)):
                    term.resize(width, height)
                    screen = term.wait_for("WINDOW TOO SMALL")
                    self.assertNotIn(MENU, screen.text())
            term.type("q")  # typed at a screen the player cannot see: not acted on
            term.resize(80, 24)
            term.wait_for(MENU)
            # The stats view can only open if the q was dropped; leaving it shows the screen as before.
            self.assertEqual(clear_message_box(term).text(), full)
            self.assertIsNone(read(self.folder, "OPTIONS.DAT"), "the q typed while too small was acted on")
            term.resize(100, 30)  # larger is fine
            self.assertEqual(term.wait_for(MENU).text_at(1, 5, 1), FRAME_CORNER)
            term.type("q")
            self.expect_terminal_restored(term, run, 0)

    # --- keys that are not the game's ---

    def test_keys_that_are_not_the_games_change_nothing(self):
        odd_keys = [
            b"\x1b[A", b"\x1b[B", b"\x1bOP", b"\x1b[15~", b"\x1b[1;5C",  # arrows and function keys
            b"\x1bq", b"\x1bf", b"\x1bt",  # Alt combinations
            "é€😀".encode(),  # UTF-8 characters
            b"\x1b[200~qfts\x1b[201~",  # a bracketed paste
            b"\x1b[<0;10;5M\x1b[<0;10;5m", b"\x1b[M #&",  # mouse reports
        ]
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term)
            stats = lambda s: STATS_HEADING in message_box(s)
            before = term.press_and_wait("v", stats, what="the stats page").text()
            term.press_and_wait("Escape", lambda s: not stats(s), what="the command loop")
            for keys in odd_keys:
                term.send_bytes(keys)
            # V opens the stats only in the command loop: had a key quit, left a
            # prompt waiting or changed a value, this screen would differ.
            self.assertEqual(term.press_and_wait("v", stats, what="the stats page after the keys").text(), before)
            self.assertIsNone(read(self.folder, "OPTIONS.DAT"), "a key quit the game")
            term.press_and_wait("Escape", lambda s: not stats(s), what="the command loop")
            # A burst typed ahead: none lost, the quit at its end is reached.
            term.send_bytes(b"\x1b[A" * 300 + b"\x1b")
            self.expect_terminal_restored(term, run, 0)
            self.expect_hand_off("QUIT")


if __name__ == "__main__":
    unittest.main()
