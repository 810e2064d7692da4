"""The real combat program in a real terminal: it takes over the hand-off
files, draws the frame and both panels, trades blows on F, quits on Q, writes
the hand-off files and leaves the terminal as it found it."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from combat_screen import FRAME_BOTTOM, FRAME_TOP  # noqa: E402
from handoff_files import character, configuration, game_data, lay_files, read  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

COMBAT = os.environ["COMBAT_BINARY"]

CONFIG = configuration()
GAME_DATA = game_data()
# switch1 on: every enemy blow misses; a maximum attack of 1: every blow of
# the character misses. Whatever the clock rolls, the fight changes nothing.
CHARACTER = character(max_attack=1, switches=("ON",) + ("OFF",) * 7 + ("S9", "S10", "S11"))

# Row, column, colour and text of what the first screen must show.
EXPECTED = [
    (2, 8, 12, "NAME:  "),
    (2, 15, 15, "ARWEN"),
    (3, 15, 15, "WARRIOR"),
    (6, 6, 11, "EXPERIENCE:"),
    (6, 26, 14, "GOLD:"),
    (7, 11, 10, "WEAPON:  LONG SWORD"),
    (8, 12, 15, "HP   100 / 250"),
    (14, 18, 9, "MENU OPTIONS"),
    (14, 55, 9, "MESSAGE BOX"),
    (16, 16, 11, "(F) FIGHT"),
    (21, 16, 11, "(S) SAVE GAME"),
    (22, 16, 15, "(Q) QUIT GAME"),
    (2, 45, 12, "NAME:  "),
    (8, 49, 15, "HP  "),
]


class CombatInTerminal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-combat-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        lay_files(self.folder, VORNAL1_CFG=CONFIG, GAMEDATA_TMP=GAME_DATA, CHARACTR_BAK=CHARACTER)

    def expect_text(self, screen, row, column, color, text):
        self.assertEqual(screen.text_at(row, column, len(text)), text, (row, column))
        for offset, ch in enumerate(text):
            if ch != " ":
                self.assertEqual(screen.color_at(row, column + offset), color, (row, column + offset, text))

    def meet_an_enemy(self, term):
        """Answers announcements until one names an enemy; Enter on "NO BATTLE"."""
        for _ in range(60):
            screen = term.wait_for(
                lambda s: ("PRESS ANY KEY" in s.row(19) or "PRESS ANY KEY" in s.row(18))
                and s.row(23).rstrip() == FRAME_BOTTOM,
                what="an announcement on the whole screen")
            if "YOU ARE FIGHTING A LEVEL" in screen.row(16):
                return screen
            self.assertIn("NO BATTLE", screen.row(16))
            term.type("x")
            term.wait_for(lambda s: "PRESS ANY KEY" not in s.text())
            term.press("Enter")
        self.fail("no enemy in sixty encounters")

    def test_a_fight_and_a_quit_leave_the_files_and_the_terminal_right(self):
        with TmuxSession(cwd=self.folder) as term:
            token = term.run(f"{COMBAT} /kv_combat")
            screen = self.meet_an_enemy(term)

            self.assertEqual(screen.row(1).rstrip(), FRAME_TOP)
            self.assertEqual(screen.row(23).rstrip(), FRAME_BOTTOM)
            self.assertEqual(screen.text_at(5, 3, 75), "╠" + "═" * 36 + "╬" + "═" * 36 + "╣")
            self.assertEqual(screen.text_at(13, 40, 4), "╩══╦")
            for column in (3, 40, 77):
                self.assertEqual(screen.text_at(10, column, 1), "║")
                self.assertEqual(screen.color_at(10, column), 7)
            for row, column, color, text in EXPECTED:
                self.expect_text(screen, row, column, color, text)
            enemy_name = screen.text_at(17, 47, 28).rstrip()
            self.assertEqual(screen.text_at(2, 52, 22).rstrip(), enemy_name)
            self.assertFalse(os.path.exists(os.path.join(self.folder, "GAMEDATA.TMP")))
            self.assertFalse(os.path.exists(os.path.join(self.folder, "CHARACTR.BAK")))

            term.type("x")
            term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the announcement cleared")
            term.type("f")
            screen = term.wait_for("THE ENEMY MISSED!")
            self.expect_text(screen, 16, 47, 12, "YOU MISSED!")
            self.expect_text(screen, 18, 47, 12, "THE ENEMY MISSED!")
            self.expect_text(screen, 8, 12, 15, "HP   100 / 250")

            term.type("Q")
            self.assertEqual(term.wait_exit(token), 0)
            before, after = term.stty(token)
            self.assertEqual(before, after)
            self.assertFalse(term.alternate_screen())
            self.assertTrue(term.cursor_visible())

        self.assertEqual(read(self.folder, "OPTIONS.DAT"), '"QUIT"\r\n')
        self.assertEqual(read(self.folder, "CHARACTR.BAK"), CHARACTER)
        self.assertEqual(read(self.folder, "VORNAL1.CFG"), CONFIG)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "GAMEDATA.TMP")))

    def test_esc_quits_at_once_in_the_middle_of_a_fight(self):
        with TmuxSession(cwd=self.folder) as term:
            token = term.run(f"{COMBAT} /KV_COMBAT")
            self.meet_an_enemy(term)
            term.type("x")
            term.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), what="the announcement cleared")
            term.press("Escape")
            self.assertEqual(term.wait_exit(token), 0)
            before, after = term.stty(token)
            self.assertEqual(before, after)
        self.assertEqual(read(self.folder, "OPTIONS.DAT"), '"QUIT"\r\n')
        self.assertEqual(read(self.folder, "CHARACTR.BAK"), CHARACTER)


if __name__ == "__main__":
    unittest.main()
