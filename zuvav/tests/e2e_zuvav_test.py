"""The launcher with the real title and combat programs in a real terminal:
a new character from a fresh folder, a fight with a save and a quit, the
next start going on with the same character, a visit to the town and a
death. After each run the terminal settings are what they were before."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from tmux_harness import TmuxSession  # noqa: E402

ZUVAV = os.environ["ZUVAV_BINARY"]

# A key that changes nothing on screen (two misses in a row) is met by
# deciding again once this has passed without a change.
NO_CHANGE = 2.0


def item_text(items):
    return "\r\n".join(",".join(line) for line in items) + "\r\n"


def character_file(name, hp, max_hp, max_attack, switch1="OFF", level=1, experience=0):
    """CHARACTR.BAK for a level-1 warrior in the game's item format."""
    quoted = lambda text: '"' + text + '"'
    return item_text([
        [quoted(name)],
        [quoted("WARRIOR"), str(level)],
        [str(experience), "0"],
        [str(hp), str(max_hp)],
        ["0", "0"],
        ["45", "10", "40", "15"],
        [quoted("BROADSWORD"), "45", str(max_attack)],
        [quoted("1"), quoted("/"), quoted("")],
        [quoted(switch1)] + [quoted("OFF")] * 10,
    ])


def read_items(path):
    """The items of a file of the game, quotes taken off."""
    with open(path, newline="") as f:
        content = f.read()
    items = []
    for line in content.split("\r\n"):
        if line:
            items.extend(part.strip('"') for part in line.split(","))
    return items


def message_box(screen):
    return "\n".join(screen.text_at(row, 47, 28).rstrip() for row in range(16, 22))


def enemy_present(screen):
    return screen.text_at(2, 52, 22).strip() != ""


def in_combat(screen):
    return "MENU OPTIONS" in screen.text() and "MESSAGE BOX" in screen.text()


def wait_change(term, before, timeout=NO_CHANGE):
    """The screen once it differs from `before` and has settled; None if it stays."""
    try:
        term.wait_for(lambda s: s.text() != before, timeout=timeout, what="a change")
    except AssertionError:
        return None
    return term.wait_stable(settle=0.15)


def drive(term, decide, done, limit=600):
    """Presses the keys `decide` picks until `done` holds; returns that screen."""
    screen = term.wait_stable(settle=0.15)
    for _ in range(limit):
        if done(screen):
            return screen
        key = decide(screen)
        before = screen.text()
        if len(key) == 1:
            term.type(key)
        else:
            term.press(key)
        screen = wait_change(term, before) or term.screen()
    raise AssertionError("never got there; screen:\n" + screen.text())


def answer_prompts(screen):
    """The key for a combat prompt, or None in the command loop."""
    box = message_box(screen)
    if "DO YOU WANT IT? (Y/N)" in box:
        return "n"
    if "PRESS ANY KEY" in box:
        return "Enter"
    return None


def to_command_loop(term):
    return drive(term, answer_prompts, lambda s: in_combat(s) and answer_prompts(s) is None)


class LauncherInTerminal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-game-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, term, command=None):
        token = term.run(command or f"{ZUVAV} --dir {self.folder}")
        term.wait_for("Press any key to continue")
        term.press("Enter")
        return token

    def assert_ended_cleanly(self, term, token):
        self.assertEqual(term.wait_exit(token), 0)
        before, after = term.stty(token)
        self.assertEqual(before, after)
        self.assertFalse(term.alternate_screen())

    def test_a_new_character_fights_saves_quits_and_the_next_start_goes_on_with_it(self):
        with TmuxSession() as term:
            token = self.start(term)
            term.wait_for("(N) NEW CHARACTER")
            term.type("n")
            term.wait_for("WHAT IS YOUR CHARACTER'S NAME?")
            term.type("Tess")
            term.wait_for("NAME: Tess_")
            term.press("Enter")
            term.wait_for("CHOOSE A CLASS FOR Tess:")
            term.type("1")
            screen = term.wait_for(lambda s: in_combat(s) and "PRESS ANY KEY" in message_box(s),
                                   what="the combat screen")
            # The frame with its cut corners, and the new character's panel.
            self.assertEqual(screen.text_at(1, 5, 1), "╔")
            self.assertEqual(screen.text_at(2, 3, 3), "╔═╝")
            self.assertEqual(screen.text_at(23, 75, 1), "╝")
            self.assertEqual(screen.text_at(2, 8, 11), "NAME:  Tess")
            self.assertEqual(screen.text_at(3, 8, 14), "CLASS: WARRIOR")
            self.assertEqual(screen.text_at(4, 8, 8), "LEVEL: 1")
            self.assertEqual(screen.text_at(8, 12, 16), "HP   8000 / 8000")
            self.assertEqual(screen.color_at(2, 8), 12)
            self.assertEqual(screen.color_at(2, 15), 15)

            screen = to_command_loop(term)
            if enemy_present(screen):
                # One exchange: no enemy of the first band takes 8000 HP in one blow.
                term.type("f")
                wait_change(term, screen.text())
                to_command_loop(term)
            term.type("s")
            term.wait_for(lambda s: os.path.exists(self.path("VORNAL1.SAV")), what="the saved game")
            term.type("q")
            self.assert_ended_cleanly(term, token)

            saved = read_items(self.path("VORNAL1.SAV"))
            self.assertEqual(saved[0], "Tess")
            kept = read_items(self.path("CHARACTR.BAK"))
            self.assertEqual(kept[:3], ["Tess", "WARRIOR", "1"])
            self.assertFalse(os.path.exists(self.path("CHARACTR.KEP")))

            token = self.start(term)
            screen = term.wait_for(lambda s: in_combat(s), what="the combat screen again")
            self.assertEqual(screen.text_at(2, 8, 11), "NAME:  Tess")
            self.assertEqual(screen.text_at(8, 12, 16), f"HP   {kept[5]} / 8000")
            to_command_loop(term)
            term.type("q")
            self.assert_ended_cleanly(term, token)

    def test_a_town_visit_rests_and_leaves_for_the_next_fight(self):
        # Every enemy blow misses (switch1) and every blow of the character
        # kills, so the fights end quickly in a way that lets the town in.
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(character_file("Townie", 100, 5000, 999999, switch1="ON"))
        with TmuxSession() as term:
            token = self.start(term)

            def decide(screen):
                return answer_prompts(screen) or ("f" if enemy_present(screen) else "t")

            screen = drive(term, decide, lambda s: "(R) REST" in s.text())
            self.assertIn("THE TOWN", screen.row(2))
            self.assertEqual(screen.text_at(8, 6, 15), "HP   100 / 5000")
            term.type("r")
            screen = term.wait_for("YOU REST. HP AND SP ARE FULL AGAIN.")
            self.assertEqual(screen.text_at(8, 6, 16), "HP   5000 / 5000")
            self.assertEqual(read_items(self.path("CHARACTR.BAK"))[5:7], ["5000", "5000"])
            term.type("l")
            screen = term.wait_for(lambda s: in_combat(s), what="the combat screen after the town")
            self.assertEqual(screen.text_at(8, 12, 16), "HP   5000 / 5000")
            to_command_loop(term)
            term.type("q")
            self.assert_ended_cleanly(term, token)

    def test_a_death_leads_to_the_offer_of_a_new_character(self):
        # One HP, and a maximum attack of 1 that misses every time.
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(character_file("Doomed", 1, 1000, 1))
        with TmuxSession() as term:
            token = self.start(term)

            def decide(screen):
                return answer_prompts(screen) or ("f" if enemy_present(screen) else "Enter")

            screen = drive(term, decide, lambda s: "(N) NEW CHARACTER" in s.text())
            self.assertIn("Doomed THE WARRIOR HAS BEEN KILLED.", screen.text())
            term.type("n")
            term.wait_for("WHAT IS YOUR CHARACTER'S NAME?")
            term.press("Escape")
            term.wait_for("(N) NEW CHARACTER")
            term.type("q")
            self.assert_ended_cleanly(term, token)
            dead = read_items(self.path("CHARACTR.BAK"))
            self.assertEqual(dead[0], "Doomed")
            self.assertLessEqual(float(dead[5]), 0)

    def test_an_interrupt_ends_the_fight_or_the_launcher_keeping_the_character(self):
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(character_file("Keeper", 5000, 5000, 100, experience=321))
        with TmuxSession() as term:
            # In a fight: combat hands the character back and names QUIT.
            token = self.start(term)
            term.wait_for(lambda s: in_combat(s), what="the combat screen")
            term.press("C-c")
            self.assert_ended_cleanly(term, token)
            self.assertEqual(read_items(self.path("OPTIONS.DAT")), ["QUIT"])
            self.assertEqual(read_items(self.path("CHARACTR.BAK"))[:4], ["Keeper", "WARRIOR", "1", "321"])
            self.assertFalse(os.path.exists(self.path("CHARACTR.KEP")))
            # In the launcher's own menu.
            os.remove(self.path("CHARACTR.BAK"))
            token = self.start(term)
            term.wait_for("(N) NEW CHARACTER")
            term.press("C-c")
            self.assert_ended_cleanly(term, token)


if __name__ == "__main__":
    unittest.main()
