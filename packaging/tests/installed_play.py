"""A fight played with an installed copy of the game, in a real terminal:
the launcher started by its command name from the installed tree, the title,
one fight won, a quit. Shared by the tests of `cmake --install` and of the
Debian package."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from tmux_harness import TmuxSession  # noqa: E402,F401


def item_text(items):
    return "\r\n".join(",".join(line) for line in items) + "\r\n"


def write_unbeatable_character(folder):
    """CHARACTR.BAK of a warrior whom no enemy hits (switch 1) and who kills
    with every blow, so that a fight ends in a kill within a few keys."""
    quoted = lambda text: '"' + text + '"'
    content = item_text([
        [quoted("Wanderer")],
        [quoted("WARRIOR"), "1"],
        ["0", "0"],
        ["5000", "5000"],
        ["0", "0"],
        ["45", "10", "40", "15"],
        [quoted("BROADSWORD"), "45", "999999"],
        [quoted("1"), quoted("/"), quoted("")],
        [quoted("ON")] + [quoted("OFF")] * 10,
    ])
    with open(os.path.join(folder, "CHARACTR.BAK"), "w", newline="") as f:
        f.write(content)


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


def in_combat(screen):
    return "MENU OPTIONS" in screen.text() and "MESSAGE BOX" in screen.text()


def enemy_present(screen):
    return screen.text_at(2, 52, 22).strip() != ""


def prompt_key(screen):
    """The key that answers a prompt of the combat screen; None in the command loop."""
    box = message_box(screen)
    if "DO YOU WANT IT? (Y/N)" in box:
        return "n"
    if "PRESS ANY KEY" in box:
        return "Enter"
    return None


def press(term, screen, key):
    """Presses a key and returns the screen once it has changed."""
    before = screen.text()
    if len(key) == 1:
        term.type(key)
    else:
        term.press(key)
    return term.wait_for(lambda s: s.text() != before, what="the answer to " + key)


def play_a_fight(test, term, command, folder, limit=60):
    """Starts the game with `command`, wins one fight, quits; checks that the
    game ended well and handed the winner back."""
    token = term.run(command)
    term.wait_for("Press any key to continue")
    term.press("Enter")
    # A start menu, where there is one, goes on with the character.
    screen = term.wait_for(lambda s: in_combat(s) or "CONTINUE" in s.text(), what="the fight or the start menu")
    if not in_combat(screen):
        term.press("Enter")
        screen = term.wait_for(in_combat, what="the combat screen")
    test.assertEqual(screen.text_at(2, 8, 15), "NAME:  Wanderer")
    for _ in range(limit):
        if "YOU KILLED IT!" in message_box(screen):
            break
        screen = press(term, screen, prompt_key(screen) or ("f" if enemy_present(screen) else "Enter"))
    else:
        test.fail("no kill within %d keys; screen:\n%s" % (limit, screen.text()))
    while prompt_key(screen):
        screen = press(term, screen, prompt_key(screen))
    term.type("q")
    test.assertEqual(term.wait_exit(token), 0)
    before, after = term.stty(token)
    test.assertEqual(before, after)
    test.assertEqual(read_items(os.path.join(folder, "OPTIONS.DAT")), ["QUIT"])
    character = read_items(os.path.join(folder, "CHARACTR.BAK"))
    test.assertEqual(character[0], "Wanderer")
    test.assertGreater(float(character[3]), 0, "the kill's experience")


def main():
    """Runs the tests of the calling file; a run whose every test was skipped
    ends with status 77, which ctest counts as skipped rather than passed."""
    program = unittest.main(exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0)
