"""A fight played with an installed copy of the game, in a real terminal:
the launcher started by its command name from the installed tree, the title,
one fight won, a quit. Shared by the tests of `cmake --install` and of the
Debian package."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
import handoff_files  # noqa: E402
from combat_screen import enemy_present, in_combat, message_box, waits_at_prompt  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402,F401


def write_unbeatable_character(folder):
    """CHARACTR.BAK of a warrior whom no enemy hits (switch 1) and who kills
    with every blow, so that a fight ends in a kill within a few keys."""
    handoff_files.lay_files(folder, CHARACTR_BAK=handoff_files.character(
        name="Wanderer", hp=5000, max_hp=5000, attributes=(45, 10, 40, 15), weapon="BROADSWORD",
        weapon_attack=45, max_attack=999999, switches=handoff_files.switches(on=(1,))))


def next_key(screen):
    """The key a player presses on this combat screen on the way to a kill."""
    box = message_box(screen)
    if "(Y/N)" in box:
        return "n"
    if "PRESS ANY KEY" in box:
        return "Enter"
    return "f" if enemy_present(screen) else "Enter"


def changed(before):
    return lambda screen: screen.text() != before.text()


def play_a_fight(test, term, command, folder, limit=60):
    """Starts the game with `command`, wins one fight, quits; checks that the
    game ended well and handed the winner back."""
    token = term.run(command)
    term.wait_for("Press any key to continue")
    # A start menu, where there is one, goes on with the character.
    screen = term.press_and_wait("Enter", lambda s: in_combat(s) or "CONTINUE" in s.text(),
                                 what="the fight or the start menu")
    if not in_combat(screen):
        screen = term.press_and_wait("Enter", in_combat, what="the combat screen")
    test.assertEqual(screen.text_at(2, 8, 15), "NAME:  Wanderer")
    # Every key on the way changes the screen: a prompt is answered, a blow
    # is shown, an empty box gets the next encounter's announcement.
    for _ in range(limit):
        if "YOU KILLED IT!" in message_box(screen):
            break
        key = next_key(screen)
        screen = term.press_and_wait(key, changed(screen), what="the answer to " + key)
    else:
        test.fail("no kill within %d keys; screen:\n%s" % (limit, screen.text()))
    while waits_at_prompt(screen):
        key = next_key(screen)
        screen = term.press_and_wait(key, changed(screen), what="the answer to " + key)
    term.type("q")
    test.assertEqual(term.wait_exit(token), 0)
    before, after = term.stty(token)
    test.assertEqual(before, after)
    test.assertEqual(handoff_files.read_items(os.path.join(folder, "OPTIONS.DAT")), ["QUIT"])
    character = handoff_files.read_items(os.path.join(folder, "CHARACTR.BAK"))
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
