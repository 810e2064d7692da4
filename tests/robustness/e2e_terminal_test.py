"""The real programs in a real terminal (tmux) against the ways a player's
terminal misbehaves: every way of ending (normal, fatal, SIGTERM, Ctrl-C,
SIGHUP, the window closed) leaves the terminal's modes as they were, the
cursor visible and the hand-off files the moment calls for; Ctrl-Z and a
resize repaint the whole screen; a window too small shows a notice; keys
that are not the game's, pastes and split arrows change nothing; NO_COLOR;
a terminal that cannot place the cursor is refused, and so is a launcher
whose output or input is not a terminal. Through the launcher:
its screens leave nothing behind, the title's signals end the game, a
killed launcher ends its fight, a killed or crashed fight goes back to the
start menu, and Ctrl-Z with fg works every time.

Run one class alone by naming it: e2e_terminal_test.py JobControl"""

import contextlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from combat_screen import (STATS_HEADING, clear_message_box, enemy_present, in_combat, message_box,  # noqa: E402
                           waits_at_prompt)
from combat_screen import MENU_LAST as MENU  # noqa: E402
from handoff_files import (character as character_file, configuration, game_data, lay_files, read,  # noqa: E402
                           read_items, switches)
from tmux_harness import TmuxSession  # noqa: E402

COMBAT = os.path.abspath(os.environ["COMBAT_BINARY"])
TITLE = os.path.abspath(os.environ["TITLE_BINARY"])
ZUVAV = os.path.abspath(os.environ["ZUVAV_BINARY"])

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


class InAGameFolder:
    """A game folder of the test's own, and the check every way of ending
    shares: the status, and the terminal given back as it was."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-robust-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def expect_terminal_restored(self, term, run, status):
        self.assertEqual(term.wait_exit(run), status)
        before, after = term.stty(run)
        self.assertEqual(before, after, "the terminal's modes were not restored")
        self.assertTrue(term.cursor_visible(), "the cursor was left hidden")
        self.assertFalse(term.alternate_screen(), "the alternate screen was left on")


class Terminal(InAGameFolder, unittest.TestCase):
    def lay_files(self, hp=100, with_game_data=True):
        lay_files(self.folder, VORNAL1_CFG=configuration(), GAMEDATA_TMP=game_data() if with_game_data else None,
                  CHARACTR_BAK=character(hp))

    def start_combat(self, term, *environment):
        """Starts combat (with the environment's NAME=value settings) and
        answers the first announcement: the command loop waits."""
        settings = ("env", *environment) if environment else ()
        run, pid = term.start(*settings, COMBAT, "/KV_COMBAT")
        term.wait_for(MENU)
        term.wait_for("PRESS ANY KEY")
        term.type(" ")
        term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the command loop")
        return run, pid

    def expect_no_effect(self, term, send, what):
        """In the command loop: whatever `send` sends changes nothing. V opens
        the stats only in the command loop: had a key quit, left a prompt
        waiting or changed a value, the page after it would differ."""
        stats = lambda s: STATS_HEADING in message_box(s)
        before = term.press_and_wait("v", stats, what="the stats page").text()
        term.press_and_wait("Escape", lambda s: not stats(s), what="the command loop")
        send()
        self.assertEqual(term.press_and_wait("v", stats, what=f"the stats page after {what}").text(), before)
        self.assertIsNone(read(self.folder, "OPTIONS.DAT"), f"{what} quit the game")
        term.press_and_wait("Escape", lambda s: not stats(s), what="the command loop")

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
            run, _ = term.start(COMBAT, "/KV_COMBAT")
            self.expect_terminal_restored(term, run, 1)
            self.assertIn("File not found: GAMEDATA.TMP", term.screen().text())
            self.assertEqual(read(self.folder, "CHARACTR.BAK"), character())
            self.assertIsNone(read(self.folder, "OPTIONS.DAT"))

    def test_title_ends_by_each_stop_signal_with_the_terminal_restored(self):
        # The launcher tells these from a key press by the signal that ended the title.
        endings = [
            ("Ctrl-C", lambda term, pid: term.press("C-c"), signal.SIGINT),
            ("Ctrl-\\", lambda term, pid: term.press("C-\\"), signal.SIGQUIT),
            ("SIGTERM", lambda term, pid: os.kill(pid, signal.SIGTERM), signal.SIGTERM),
            ("SIGHUP", lambda term, pid: os.kill(pid, signal.SIGHUP), signal.SIGHUP),
        ]
        for name, end, ended_by in endings:
            with self.subTest(ending=name), TmuxSession(cwd=self.folder) as term:
                run, pid = term.start_keeping_status(TITLE, "/KV_TITLE")
                term.wait_for("Press any key to continue")
                end(term, pid)
                self.expect_terminal_restored(term, run, 128 + ended_by)
                self.assertNotIn("Fatal", term.screen().text())
                self.assertEqual(sorted(os.listdir(self.folder)), [], "no file made, not even a core")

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

    def test_a_resize_storm_never_puts_the_fight_outside_the_alternate_screen(self):
        # 100 sizes as fast as tmux takes them, many too small (the notice),
        # then 80 x 24 and the quit. What tmux shows afterwards is not the
        # judge: leaving the alternate screen and entering it again during
        # such a storm, as the start of the notice does, can leave text of
        # the alternate screen on tmux's normal one, with any program that
        # does so. The bytes are: from entering the alternate screen on,
        # whatever comes while it is left is a mode string, never text, and
        # after the game the prompt alone.
        sizes = random.Random(12).choices([(w, h) for w in range(20, 141, 7) for h in range(5, 51, 3)], k=100)
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            raw = os.path.join(term.home, "terminal.raw")
            term.record_output(raw)
            run, _ = self.start_combat(term)
            for width, height in sizes:
                term.resize(width, height)
            term.resize(80, 24)
            term.wait_for(lambda s: in_combat(s) and s.text_at(1, 5, 1) == FRAME_CORNER, what="the whole fight")
            term.type("q")
            self.expect_terminal_restored(term, run, 0)
            data = term.recorded(raw, lambda data: data.rstrip().endswith(b"$"))
        self.assertIn(b"WINDOW TOO SMALL", data, "the storm never reached the notice")
        outside = text_outside_the_alternate_screen(data[data.index(ALTERNATE_SCREEN_ON):])
        self.assertEqual(outside.replace(b" ", b""), b"$", outside)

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
            self.expect_no_effect(term, lambda: [term.send_bytes(keys) for keys in odd_keys], "the odd keys")
            # A burst typed ahead: none lost, the quit at its end is reached.
            term.send_bytes(b"\x1b[A" * 300 + b"\x1b")
            self.expect_terminal_restored(term, run, 0)
            self.expect_hand_off("QUIT")

    # --- pastes, Esc, colours ---

    def test_a_real_paste_never_reaches_the_fight_as_keys(self):
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term)
            self.expect_no_effect(term, lambda: term.paste("qfts"), "the paste")  # as typed keys, q would quit
            term.type("q")
            self.expect_terminal_restored(term, run, 0)

    def test_a_paste_that_pauses_on_a_slow_link_never_reaches_the_fight_as_keys(self):
        def paused_paste():
            # The bytes a terminal sends for a paste of "qftsq", the link
            # holding the rest back for longer than the Esc delay.
            term.send_bytes(b"\x1b[200~qf")
            time.sleep(0.6)
            term.send_bytes(b"tsq\x1b[201~")

        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term, "ESCDELAY=500")
            self.expect_no_effect(term, paused_paste, "the paused paste")  # as typed keys, q would quit
            term.type("q")
            self.expect_terminal_restored(term, run, 0)
            self.expect_hand_off("QUIT")

    def test_an_arrow_key_split_by_a_slow_link_waits_for_escdelay(self):
        def split_arrow():
            term.send_bytes(b"\x1b")
            time.sleep(0.04)  # the rest of the arrow 40 ms later, well within the second asked for
            term.send_bytes(b"[A")

        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term, "ESCDELAY=1000")
            self.expect_no_effect(term, split_arrow, "the split arrow")
            term.press("Escape")  # a lone Esc still quits, once the delay has passed
            self.expect_terminal_restored(term, run, 0)
            self.expect_hand_off("QUIT")

    def test_no_color_sends_no_colour_and_changes_nothing_else(self):
        screens = {}
        for no_color in ("", "1"):
            with TmuxSession(cwd=self.folder) as term:
                run, _ = term.start("env", f"NO_COLOR={no_color}", TITLE, "/KV_TITLE")
                screens[no_color] = term.wait_for("Press any key to continue")
                term.type("x")
                self.expect_terminal_restored(term, run, 0)
        colored, plain = screens[""], screens["1"]
        self.assertEqual(plain.text(), colored.text())
        self.assertEqual(colored.color_at(8, 30), 10, "NO_COLOR set but empty keeps the colours")
        self.assertEqual({cell.color for row in plain.rows for cell in row}, {7}, "a colour was sent")
        with TmuxSession(cwd=self.folder) as term:
            self.lay_files()
            run, _ = self.start_combat(term, "NO_COLOR=1")
            screen = clear_message_box(term)
            self.assertEqual({cell.color for row in screen.rows for cell in row if cell.ch != " "}, {7})
            self.assertEqual(screen.text_at(1, 5, 1), FRAME_CORNER)
            term.type("q")
            self.expect_terminal_restored(term, run, 0)


ALTERNATE_SCREEN_ON = b"\x1b[?1049h"
ALTERNATE_SCREEN_OFF = b"\x1b[?1049l"
# What moves the cursor or sets a mode and shows nothing: control sequences,
# the two-byte escapes, operating system commands, and the control bytes.
NOT_TEXT = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[ -~]|[\x00-\x1f]")


def text_outside_the_alternate_screen(data):
    """The characters the bytes put on the normal screen: whatever they hold
    from leaving the alternate screen to entering it again, and after they
    left it for good."""
    text = b""
    for part in data.split(ALTERNATE_SCREEN_OFF)[1:]:
        text += NOT_TEXT.sub(b"", part.split(ALTERNATE_SCREEN_ON)[0])
    return text


def in_town(screen):
    return "(R) REST" in screen.text()


def children(pid):
    """The process numbers of a process's children."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(child) for child in f.read().split()]
    except FileNotFoundError:
        return []


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1][0] != "Z"
    except FileNotFoundError:
        return False


def play(term, command, done, limit=300):
    """Plays combat until `done` holds and returns that screen: prompts are
    answered, and in the command loop (its message box emptied first, so
    that every key changes the screen) `command(screen)` names the key."""
    reached = lambda s: done(s) or in_combat(s)
    screen = term.wait_for(reached, what="combat")
    for _ in range(limit):
        if done(screen):
            return screen
        if waits_at_prompt(screen):
            key = "n" if "(Y/N)" in message_box(screen) else "Enter"
        else:
            if message_box(screen).strip():
                screen = clear_message_box(term)
            key = command(screen)
        before = screen.text()
        screen = term.press_and_wait(key, lambda s: s.text() != before and reached(s), what=f"the screen after {key!r}")
    raise AssertionError("never got there; screen:\n" + screen.text())


START_MENU = "(C) CONTINUE"


def in_start_menu(screen):
    return START_MENU in screen.text() or "(N) NEW CHARACTER" in screen.text()


def through_title_and_menu(term):
    """From the title through the start menu (Enter continues) into the fight."""
    term.wait_for("Press any key to continue")
    term.press_and_wait("Enter", lambda s: START_MENU in s.text(), what="the start menu")
    return term.press_and_wait("Enter", in_combat, what="the combat screen")


def warrior(hp, max_hp, max_attack, on=()):
    return character_file(name="KEEPER", hp=hp, max_hp=max_hp, max_attack=max_attack, switches=switches(on=on))


# Every enemy blow misses (switch1) and every blow of the character kills:
# the fights end quickly in a way that lets the town in.
TOWNSFOLK = warrior(100, 5000, 999999, on=(1,))
# One HP and blows that do nothing: the first fight ends in death.
DOOMED = warrior(1, 1000, 1)


class ThroughTheLauncher(InAGameFolder, unittest.TestCase):
    """The launcher with the real title and combat: the terminal given back
    as it was after its own screens, the title's signals ending the game, a
    launcher killed during a fight, a fight killed or crashed, and pastes at
    its screens."""

    def lay_only(self, character):
        """The game folder with the character alone (None: no file at all),
        whatever the case before left there."""
        for file in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, file))
        lay_files(self.folder, CHARACTR_BAK=character)

    def game_files(self):
        return {name: read(self.folder, name) for name in sorted(os.listdir(self.folder)) if name != "ZUVAV.LCK"}

    def test_every_way_out_gives_the_terminal_back_with_the_text_from_before(self):
        # Each way out comes after the launcher took the terminal back from a
        # fight: the start menu is its first screen, the town or the menu
        # after a death a later one.
        def from_the_town(term):
            through_title_and_menu(term)
            play(term, lambda s: "f" if enemy_present(s) else "t", in_town)
            term.press_and_wait("l", in_combat, what="the fight after the town")
            play(term, lambda s: "f" if enemy_present(s) else "t", in_town)
            term.type("q")

        def after_a_death(term):
            through_title_and_menu(term)
            play(term, lambda s: "f" if enemy_present(s) else "Enter", lambda s: "HAS BEEN KILLED" in s.text())
            term.press_and_wait("n", lambda s: "WHAT IS YOUR CHARACTER'S NAME?" in s.text())
            term.type("Ida")
            term.press_and_wait("Enter", lambda s: "CHOOSE A CLASS FOR Ida:" in s.text())
            term.press_and_wait("Escape", lambda s: "WHAT IS YOUR CHARACTER'S NAME?" in s.text())
            term.press_and_wait("Escape", in_start_menu, what="the start menu")
            term.type("q")

        ways_out = (("the town", TOWNSFOLK, from_the_town, "(R) REST"),
                    ("a death", DOOMED, after_a_death, "(N) NEW CHARACTER"))
        for name, character, leave, left_behind in ways_out:
            with self.subTest(way_out=name), TmuxSession() as term:
                self.lay_only(character)
                term.type('clear; echo "TEXT BEFORE"" THE GAME"')  # whole only in what echo prints
                term.press("Enter")
                term.wait_for("TEXT BEFORE THE GAME")
                run = term.run(f"{ZUVAV} --dir {self.folder}")
                leave(term)
                self.expect_terminal_restored(term, run, 0)
                text = term.screen().text()
                self.assertIn("TEXT BEFORE THE GAME", text)
                self.assertNotIn(left_behind, text, "the launcher's screen was left on the terminal")
                self.assertNotIn("VORNAL KEEPER", text)

    def test_a_terminal_without_an_alternate_screen_is_left_clean_for_the_shell(self):
        # linux and vt100 have no alternate screen to take the game away: the
        # launcher clears it at its end, whether it showed the last screen
        # itself (the town, after a fight) or the title did (Ctrl-C there).
        def from_the_town(term):
            through_title_and_menu(term)
            play(term, lambda s: "f" if enemy_present(s) else "t", in_town)
            term.type("q")

        def at_the_title(term):
            term.wait_for("Press any key to continue")
            term.press("C-c")

        for term_name in ("linux", "vt100"):
            for name, leave in (("the town", from_the_town), ("Ctrl-C at the title", at_the_title)):
                with self.subTest(term=term_name, way_out=name), TmuxSession(term=term_name) as term:
                    self.lay_only(TOWNSFOLK)
                    run = term.run(f"{ZUVAV} --dir {self.folder}")
                    leave(term)
                    self.expect_terminal_restored(term, run, 0)
                    # The shell's prompt alone, at the top of the screen.
                    self.assertEqual(term.screen().text().strip(), "$")

    def test_what_the_launcher_says_at_its_end_stays_on_the_shells_screen(self):
        # Said once the terminal is the shell's again: below the text from
        # before with an alternate screen, on the clean screen without one; a
        # refusal before anything was drawn leaves the text from before alone.
        def damaged_character(term, others):
            lay_files(self.folder, CHARACTR_BAK="junk\r\n")
            run = term.run(f"{ZUVAV} --dir {self.folder}")
            term.wait_for("Press any key to continue")
            term.press_and_wait("Enter", "A CHARACTER FILE CANNOT BE READ")
            term.press("Enter")
            return run, 1, "zuvav: Input past end of file: CHARACTR.BAK, item 2"

        def folder_in_use(term, others):
            first = others.enter_context(TmuxSession())
            first.start(ZUVAV, "--dir", self.folder)
            first.wait_for("Press any key to continue")
            return term.run(f"{ZUVAV} --dir {self.folder}"), 3, "zuvav: this game is open in another terminal"

        for term_name in ("xterm-256color", "linux"):
            for name, end, drew in (("a damaged character", damaged_character, True),
                                    ("the folder in use", folder_in_use, False)):
                with self.subTest(term=term_name, end=name), contextlib.ExitStack() as others, \
                        TmuxSession(term=term_name) as term:
                    self.lay_only(TOWNSFOLK)
                    term.type('clear; echo "TEXT BEFORE"" THE GAME"')
                    term.press("Enter")
                    term.wait_for("TEXT BEFORE THE GAME")
                    run, status, said = end(term, others)
                    self.expect_terminal_restored(term, run, status)
                    rows = term.screen().text().split("\n")
                    self.assertTrue(any(row.startswith(said) for row in rows), "\n".join(rows))
                    cleared = drew and term_name == "linux"
                    self.assertEqual("TEXT BEFORE THE GAME" in rows, not cleared, "\n".join(rows))
                    if cleared:
                        self.assertTrue(rows[0].startswith(said), "\n".join(rows))

    def test_a_stop_signal_at_the_title_ends_the_game_keeping_every_file(self):
        endings = [
            ("Ctrl-C", lambda term, title: term.press("C-c")),
            ("SIGTERM", lambda term, title: os.kill(title, signal.SIGTERM)),
            ("SIGHUP", lambda term, title: os.kill(title, signal.SIGHUP)),
        ]
        for character in (None, TOWNSFOLK):
            for name, end in endings:
                with self.subTest(ending=name, character=character is not None), TmuxSession() as term:
                    self.lay_only(character)
                    before = self.game_files()
                    run, launcher = term.start(ZUVAV, "--dir", self.folder)
                    term.wait_for("Press any key to continue")
                    end(term, children(launcher)[0])
                    self.expect_terminal_restored(term, run, 0)
                    self.assertEqual(self.game_files(), before)
                    text = term.screen().text()
                    self.assertNotIn("ERROR", text)
                    self.assertNotIn("(N) NEW CHARACTER", text)

    def test_a_fight_whose_launcher_is_killed_ends_hands_off_and_gives_the_terminal_back(self):
        lay_files(self.folder, CHARACTR_BAK=TOWNSFOLK)
        with TmuxSession() as term:
            run, launcher = term.start(ZUVAV, "--dir", self.folder)
            through_title_and_menu(term)
            combat = children(launcher)[0]
            os.kill(launcher, signal.SIGKILL)
            self.assertEqual(term.wait_exit(run), 128 + signal.SIGKILL)
            self.assertEqual(wait_for_file(self.folder, "OPTIONS.DAT"), '"QUIT"\r\n')
            deadline = time.monotonic() + 15
            while alive(combat) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertFalse(alive(combat), "combat went on after its launcher died")
            self.assertEqual(read_items(os.path.join(self.folder, "CHARACTR.BAK"))[0], "KEEPER")
            self.assertFalse(term.alternate_screen(), "the alternate screen was left on")
            self.assertTrue(term.cursor_visible(), "the cursor was left hidden")
            check = term.run("echo the shell is back")
            self.assertEqual(term.wait_exit(check), 0)
            before, after = term.stty(check)
            self.assertEqual(before, term.stty(run)[0], "the terminal's modes were not restored")
            self.assertIn("the shell is back", term.screen().text())

    def test_a_fight_that_ends_with_an_error_goes_back_to_the_menu_and_leaves_nothing_on_the_shell(self):
        # Killed: the menu, then quit there (the kept copy waits for the next
        # start). Crashed (an abort, which a sanitizer build also leaves to
        # the signal): the menu, then the character recovered fights on and
        # quits from the fight, which hands it back.
        def quit_at_the_menu(term):
            term.type("q")

        def fight_on_and_quit(term):
            term.press_and_wait("Enter", in_combat, what="the fight with the recovered character")
            play(term, lambda s: "q", lambda s: not in_combat(s) and "TEXT BEFORE THE GAME" in s.text())

        endings = (("killed", signal.SIGKILL, "Killed", quit_at_the_menu, "CHARACTR.KEP"),
                   ("crashed", signal.SIGABRT, "Aborted", fight_on_and_quit, "CHARACTR.BAK"))
        for name, number, said, go_on, character_file in endings:
            with self.subTest(combat=name), TmuxSession() as term:
                self.lay_only(TOWNSFOLK)
                term.type('clear; echo "TEXT BEFORE"" THE GAME"')  # whole only in what echo prints
                term.press("Enter")
                term.wait_for("TEXT BEFORE THE GAME")
                run, launcher = term.start(ZUVAV, "--dir", self.folder)
                through_title_and_menu(term)
                os.kill(children(launcher)[0], number)
                error = term.wait_for("COMBAT ENDED WITH AN ERROR").text()
                self.assertIn(f"(stopped by signal {int(number)}, {said})", error)
                menu = term.press_and_wait("Enter", in_start_menu, what="the start menu after the error").text()
                self.assertIn("THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END.", menu)
                self.assertIn("KEEPER IS BACK AS BEFORE THAT FIGHT.", menu)
                go_on(term)
                self.expect_terminal_restored(term, run, 0)
                text = term.screen().text()
                self.assertIn("TEXT BEFORE THE GAME", text)
                for piece in ("VORNAL KEEPER", "ENDED WITH AN ERROR", "PRESS ANY KEY", "zuvav: ", FRAME_CORNER):
                    self.assertNotIn(piece, text, "the game's screen was left on the shell")
                self.assertEqual(read_items(os.path.join(self.folder, character_file))[0], "KEEPER")

    def test_a_paste_never_reaches_the_launchers_screens_as_keys(self):
        with TmuxSession() as term:
            run = term.run(f"{ZUVAV} --dir {self.folder}")
            term.wait_for("Press any key to continue")
            term.press("Enter")
            term.wait_for("(N) NEW CHARACTER")
            term.paste("q")  # as a typed key, q would end the launcher
            term.press_and_wait("n", lambda s: "WHAT IS YOUR CHARACTER'S NAME?" in s.text(),
                                what="the name prompt: the paste was dropped")
            term.paste("Bob")
            term.press_and_wait("X", lambda s: "NAME: X_" in s.text(), what="the typed key alone in the name")
            term.press_and_wait("Escape", in_start_menu, what="the start menu")
            term.type("q")
            self.expect_terminal_restored(term, run, 0)


class JobControl(unittest.TestCase):
    """Ctrl-Z and fg through the launcher from an interactive shell, again
    and again at the title, at the start menu, in a fight and in the town:
    every time the whole game stops with the terminal given back, and fg
    brings the game back."""

    CYCLES = 20

    def suspend_and_resume(self, term, back, where):
        for cycle in range(1, self.CYCLES + 1):
            term.wait_for(back, what=f"the game before Ctrl-Z {cycle} {where}")
            term.press("C-z")
            term.wait_for(lambda s: "Stopped" in s.text() and s.text().rstrip().endswith("$"),
                          what=f"the shell after Ctrl-Z {cycle} {where}")
            term.type("clear; fg")
            term.press("Enter")
            term.wait_for(lambda s: back(s) and "Stopped" not in s.text(), what=f"the game after fg {cycle} {where}")

    def test_ctrl_z_and_fg_come_back_to_the_game_every_time(self):
        folder = tempfile.mkdtemp(prefix="vornal-robust-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        lay_files(folder, CHARACTR_BAK=TOWNSFOLK)
        marks = os.path.join(folder, ".marks")
        os.mkdir(marks)
        with TmuxSession() as term:
            term.type(f"stty -g > {marks}/before; {ZUVAV} --dir {folder}")
            term.press("Enter")
            self.suspend_and_resume(term, lambda s: "Press any key to continue" in s.text(), "at the title")
            term.press("Enter")
            self.suspend_and_resume(term, lambda s: START_MENU in s.text(), "at the start menu")
            term.press("Enter")
            self.suspend_and_resume(term, in_combat, "in a fight")
            # Every key played from here on must visibly change the screen: the fight takes its keys.
            play(term, lambda s: "f" if enemy_present(s) else "t", in_town)
            self.suspend_and_resume(term, in_town, "in the town")
            term.press_and_wait("r", lambda s: "YOU REST" in s.text(), what="the town taking its keys")
            term.type("q")
            term.wait_for(lambda s: not in_town(s) and s.text().rstrip().endswith("$"), what="the shell")
            term.type(f"echo $? > {marks}/status; stty -g > {marks}/after")
            term.press("Enter")
            self.assertEqual(wait_for_file(marks, "after"), read(marks, "before"))
            self.assertEqual(read(marks, "status").strip(), "0")
            self.assertFalse(term.alternate_screen())


class CursesLibrary(InAGameFolder, unittest.TestCase):
    """Curses is loaded only where it draws: the notice of a window too
    small and a terminal without UTF-8. A curses library that cannot be
    loaded then (here a file of that name that is no library, found first
    on LD_LIBRARY_PATH) ends the program naming it, with the terminal given
    back; a game that never needs curses does not notice it."""

    LIBRARY = "libncursesw.so.6"

    def setUp(self):
        super().setUp()
        lay_files(self.folder, VORNAL1_CFG=configuration(), GAMEDATA_TMP=game_data(), CHARACTR_BAK=character())
        self.broken = tempfile.mkdtemp(prefix="vornal-curses-")
        self.addCleanup(shutil.rmtree, self.broken, ignore_errors=True)
        open(os.path.join(self.broken, self.LIBRARY), "w").close()

    def start_without_curses(self, term, program, token):
        """The program with the broken library first on its search path."""
        run, _ = term.start("env", f"LD_LIBRARY_PATH={self.broken}", program, token)
        return run

    def expect_library_named(self, term, run):
        self.expect_terminal_restored(term, run, 1)
        text = " ".join(term.screen().text().split())
        self.assertIn(f"The curses library {self.LIBRARY} cannot be loaded", text)
        self.assertIsNone(read(self.folder, "OPTIONS.DAT"))

    def test_a_window_too_small_from_the_start_ends_naming_the_library(self):
        with TmuxSession(width=60, cwd=self.folder) as term:
            run = self.start_without_curses(term, COMBAT, "/KV_COMBAT")
            self.expect_library_named(term, run)

    def test_a_window_made_too_small_ends_naming_the_library(self):
        with TmuxSession(cwd=self.folder) as term:
            run = self.start_without_curses(term, COMBAT, "/KV_COMBAT")
            term.wait_for(MENU)
            term.resize(60, 24)
            self.expect_library_named(term, run)

    def test_a_terminal_without_utf8_ends_naming_the_library(self):
        with TmuxSession(cwd=self.folder, lang="C") as term:
            run = self.start_without_curses(term, TITLE, "/KV_TITLE")
            self.expect_library_named(term, run)

    def test_a_game_that_never_needs_curses_plays_without_it(self):
        with TmuxSession(cwd=self.folder) as term:
            run = self.start_without_curses(term, COMBAT, "/KV_COMBAT")
            term.wait_for(MENU)
            term.wait_for("PRESS ANY KEY")
            term.type(" ")
            term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the command loop")
            term.type("q")
            self.expect_terminal_restored(term, run, 0)
            self.assertEqual(read(self.folder, "OPTIONS.DAT"), '"QUIT"\r\n')

    def test_a_terminal_without_utf8_draws_the_frame_in_curses_line_drawing(self):
        with TmuxSession(cwd=self.folder, lang="C") as term:
            run, _ = term.start(COMBAT, "/KV_COMBAT")
            screen = term.wait_for(MENU)
            # The frame in the line-drawing set, which tmux's capture shows as a
            # shift-out and the set's letters: l the top-left corner, q the line.
            self.assertEqual(screen.text_at(1, 5, 6), "\x0elqqqq")
            term.wait_for("PRESS ANY KEY")
            term.type(" ")
            term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the command loop")
            term.type("q")
            self.expect_terminal_restored(term, run, 0)


class UnusableTerminal(InAGameFolder, unittest.TestCase):
    """A terminal that cannot place the cursor (or no terminal type at all)
    is refused by every program, naming TERM, before any file is touched."""

    TERMS = [("dumb", "TERM=dumb cannot place the cursor"),
             ("no-such-terminal", "TERM=no-such-terminal is not a terminal type known here"),
             ("", "TERM is empty or not set")]

    def snapshot(self, folder):
        return {name: read(folder, name) for name in sorted(os.listdir(folder))}

    def refused(self, argv, term, folder):
        result = subprocess.run(argv, cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term, "LANG": "C.UTF-8"})
        return result.returncode, result.stdout + result.stderr

    def test_every_program_refuses_it_and_touches_no_file(self):
        lay_files(self.folder, VORNAL1_CFG=configuration(), GAMEDATA_TMP=game_data(), CHARACTR_BAK=character())
        before = self.snapshot(self.folder)
        new_folder = os.path.join(self.folder, "new-game")
        programs = [("combat", [COMBAT, "/KV_COMBAT"]), ("title", [TITLE, "/KV_TITLE"]),
                    ("zuvav", [ZUVAV, "--dir", self.folder]), ("zuvav, a new folder", [ZUVAV, "--dir", new_folder])]
        for term, message in self.TERMS:
            for name, argv in programs:
                with self.subTest(program=name, term=term):
                    status, output = self.refused(argv, term, self.folder)
                    self.assertNotEqual(status, 0, output)
                    self.assertIn(message, output)
                    self.assertEqual(self.snapshot(self.folder), before, "a file was touched")
                    self.assertFalse(os.path.exists(new_folder), "the game's folder was made")


class NotATerminal(InAGameFolder, unittest.TestCase):
    """The launcher started with its output or its input redirected says so
    on the standard error and ends with status 1 before it touches anything:
    no folder made, no file written, no lock taken, the terminal's modes as
    they were. What it prints without playing still works redirected."""

    REFUSALS = {"input": "zuvav: the standard input is not a terminal: ",
                "output": "zuvav: the standard output is not a terminal: ",
                "both": "zuvav: the standard input and output are not terminals: "}

    def setUp(self):
        super().setUp()
        lay_files(self.folder, CHARACTR_BAK=TOWNSFOLK)
        self.new_folder = os.path.join(self.folder, "new-game")

    def files(self):
        return {name: read(self.folder, name) for name in sorted(os.listdir(self.folder))}

    def expect_nothing_touched(self, before):
        self.assertEqual(self.files(), before, "a file was made or changed (the lock?)")
        self.assertFalse(os.path.exists(self.new_folder), "the game's folder was made")

    def test_redirected_in_a_terminal_it_refuses_touching_nothing(self):
        keys = os.path.join(tempfile.mkdtemp(prefix="vornal-keys-"), "keys.txt")
        self.addCleanup(shutil.rmtree, os.path.dirname(keys), ignore_errors=True)
        with open(keys, "w") as f:
            f.write("\rq")
        for refused, redirection in (("output", "> out.txt"), ("input", f"< {keys}"), ("both", f"< {keys} > out.txt")):
            for folder in (self.folder, self.new_folder):
                with self.subTest(redirected=refused, folder=folder), TmuxSession() as term:
                    before = self.files()
                    run = term.run(f"{ZUVAV} --dir {folder} {redirection}")
                    self.expect_terminal_restored(term, run, 1)
                    self.expect_nothing_touched(before)
                    self.assertIn(self.REFUSALS[refused], " ".join(term.screen().text().split()))
                    out = os.path.join(term.cwd, "out.txt")
                    if os.path.exists(out):
                        self.assertEqual(read(term.cwd, "out.txt"), "", "the game wrote to the file")

    def launcher(self, *arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE):
        # A launcher that played instead would wait for keys: the time-out fails it.
        return subprocess.run([ZUVAV, *arguments], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, text=True,
                              env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
                                   "LANG": "C.UTF-8", "HOME": self.folder}, timeout=15)

    def test_started_by_a_program_with_pipes_it_refuses_touching_nothing(self):
        master, terminal = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, terminal)
        ways = (("output", terminal, subprocess.PIPE), ("input", subprocess.DEVNULL, terminal),
                ("both", subprocess.DEVNULL, subprocess.PIPE))
        for refused, stdin, stdout in ways:
            with self.subTest(redirected=refused):
                before = self.files()
                result = self.launcher("--dir", self.new_folder, stdin=stdin, stdout=stdout)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith(self.REFUSALS[refused]), result.stderr)
                self.assertEqual(result.stdout or "", "")
                self.expect_nothing_touched(before)

    def test_help_version_and_scores_work_redirected(self):
        before = self.files()
        for arguments, says in ((["--help"], "--dir"), (["--version"], "1.01"),
                                (["--scores", "--dir", self.folder], "hall of fame")):
            with self.subTest(arguments=arguments):
                result = self.launcher(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(says, result.stdout)
                self.assertEqual(result.stderr, "")
        self.expect_nothing_touched(before)


if __name__ == "__main__":
    unittest.main()
