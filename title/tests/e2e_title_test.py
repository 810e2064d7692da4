"""The real title program in a real terminal: its text and colours, any key
ends it, and the terminal is as it was afterwards."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from tmux_harness import TmuxSession  # noqa: E402

TITLE = os.environ["TITLE_BINARY"]

EXPECTED = [
    (8, 30, 10, "KESTRAVO SOFTWARE INC."),
    (9, 36, 10, "presents:"),
    (12, 34, 11, "VORNAL KEEPER"),
    (13, 38, 11, "v1.01"),
    (22, 28, 15, "Press any key to continue"),
]


class TitleInTerminal(unittest.TestCase):
    def test_shows_the_title_and_ends_on_a_key_leaving_the_terminal_as_it_was(self):
        for key in ("x", "Enter", "Escape"):
            with self.subTest(key=key), TmuxSession() as term:
                token = term.run(f"{TITLE} /kv_title")
                screen = term.wait_for("Press any key to continue")
                for row, column, color, text in EXPECTED:
                    self.assertEqual(screen.text_at(row, column, len(text)), text)
                    self.assertEqual(screen.text_at(row, 1, column - 1).strip(), "")
                    for offset in range(len(text)):
                        if text[offset] != " ":
                            self.assertEqual(screen.color_at(row, column + offset), color, (row, text))
                self.assertFalse(term.cursor_visible())
                if key == "x":
                    term.type(key)
                else:
                    term.press(key)
                self.assertEqual(term.wait_exit(token), 0)
                before, after = term.stty(token)
                self.assertEqual(before, after)
                self.assertTrue(term.cursor_visible())
                self.assertFalse(term.alternate_screen())

    def test_refuses_without_its_token_and_prints_the_notice_in_the_shell(self):
        with TmuxSession() as term:
            token = term.run(f"{TITLE} /KV_TITLE extra")
            self.assertEqual(term.wait_exit(token), 0)
            screen = term.wait_for("PLEASE TYPE 'ZUVAV' TO BEGIN")
            self.assertFalse(term.alternate_screen())
            self.assertIn("PLEASE TYPE 'ZUVAV' TO BEGIN", screen.text())


if __name__ == "__main__":
    unittest.main()
