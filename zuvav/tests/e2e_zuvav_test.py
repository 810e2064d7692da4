"""The launcher with the real title and combat programs in a real terminal:
a new character from a fresh folder, a fight with a save and a quit, the
next start going on with the same character, a visit to the town, a
death, and the whole road: title, start menu, how to play, a new character,
a fight, the town, the shop, a quit, the next start in the town, and the
hall of fame after a death. After each run the terminal settings are what they were before."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from combat_screen import (clear_message_box, enemy_present, in_combat, in_command_loop,  # noqa: E402
                           message_box, waits_at_prompt)
from handoff_files import character, read_items, switches  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

ZUVAV = os.environ["ZUVAV_BINARY"]


def warrior(name, hp, max_hp, max_attack, on=(), experience=0):
    """CHARACTR.BAK for a level-1 warrior as the launcher makes one."""
    return character(name=name, hp=hp, max_hp=max_hp, max_attack=max_attack, experience=experience, gold=0,
                     attributes=(45, 10, 40, 15), weapon="BROADSWORD", weapon_attack=45, game_text3="",
                     switches=switches(on=on))


def answer_prompt(screen):
    """The key for a combat prompt: no to a weapon, Enter to the rest."""
    return "n" if "(Y/N)" in message_box(screen) else "Enter"


def waiting(screen, done):
    return done(screen) or in_combat(screen)


def drive(term, command, done, limit=300):
    """Plays until `done` holds and returns that screen. Prompts are
    answered; in the command loop `command(screen)` names the key.

    Every key pressed here changes the screen: a prompt goes away when it is
    answered, and a command is only given with an empty message box (see
    clear_message_box), into which every command used here writes. So each
    step waits for a new screen, never for a quiet one."""
    screen = term.wait_for(lambda s: waiting(s, done), what="combat or the end")
    for _ in range(limit):
        if done(screen):
            return screen
        if waits_at_prompt(screen):
            key = answer_prompt(screen)
        else:
            if message_box(screen).strip():
                screen = clear_message_box(term)
            key = command(screen)
        before = screen.text()
        screen = term.press_and_wait(key, lambda s: s.text() != before and waiting(s, done),
                                     what=f"the screen after {key!r}")
    raise AssertionError("never got there; screen:\n" + screen.text())


def to_command_loop(term):
    return drive(term, command=None, done=in_command_loop)


class LauncherInTerminal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-game-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, term, command=None, go_on=False):
        """Starts the launcher past the title; with go_on, continues from the start menu."""
        token = term.run(command or f"{ZUVAV} --dir {self.folder}")
        term.wait_for("Press any key to continue")
        term.press("Enter")
        if go_on:
            term.wait_for("(C) CONTINUE")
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
            # Once, before the first fight: the rules of a fight; a q there only goes on.
            screen = term.wait_for("BEFORE YOUR FIRST FIGHT")
            self.assertIn('ANSWERS "NOT IN COMBAT"', screen.text())
            term.type("q")
            screen = term.wait_for(lambda s: in_combat(s) and "PRESS ANY KEY" in message_box(s),
                                   what="the combat screen")
            # The frame with its cut corners, and the new character's panel.
            self.assertEqual(screen.text_at(1, 5, 1), "╔")
            self.assertEqual(screen.text_at(2, 3, 3), "╔═╝")
            self.assertEqual(screen.text_at(23, 75, 1), "╝")
            self.assertEqual(screen.text_at(2, 8, 11), "NAME:  Tess")
            self.assertEqual(screen.text_at(3, 8, 14), "CLASS: WARRIOR")
            self.assertEqual(screen.text_at(4, 8, 8), "LEVEL: 1")
            self.assertEqual(screen.text_at(8, 12, 18), "HP   12000 / 12000")
            self.assertEqual(screen.color_at(2, 8), 12)
            self.assertEqual(screen.color_at(2, 15), 15)

            screen = to_command_loop(term)
            if enemy_present(screen):
                # One exchange: no enemy of the first band takes 12000 HP in one blow.
                clear_message_box(term)
                term.press_and_wait("f", lambda s: "YOU" in message_box(s), what="the blow")
                to_command_loop(term)
            term.type("s")
            term.wait_for(lambda s: os.path.exists(self.path("VORNAL1.SAV")), what="the saved game")
            term.type("q")
            self.assert_ended_cleanly(term, token)

            saved = read_items(self.path("VORNAL1.SAV"))
            self.assertEqual(saved[0], "Tess")
            kept = read_items(self.path("CHARACTR.BAK"))
            self.assertEqual(kept[:3], ["Tess", "WARRIOR", "1"])
            self.assertTrue(os.path.samefile(self.path("CHARACTR.KEP"), self.path("CHARACTR.BAK")))

            token = self.start(term, go_on=True)
            screen = term.wait_for(lambda s: in_combat(s), what="the combat screen again")
            self.assertEqual(screen.text_at(2, 8, 11), "NAME:  Tess")
            self.assertEqual(screen.text_at(8, 12, 13 + len(kept[5])), f"HP   {kept[5]} / 12000")
            to_command_loop(term)
            term.type("q")
            self.assert_ended_cleanly(term, token)

    def test_a_town_visit_rests_and_leaves_for_the_next_fight(self):
        # Every enemy blow misses (switch1) and the character only ever runs
        # away: no kill, so no potion can fill the HP before the town.
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(warrior("Townie", 100, 5000, 1, on=(1,)))
        with TmuxSession() as term:
            token = self.start(term, go_on=True)

            screen = drive(term, lambda s: "r" if enemy_present(s) else "t", lambda s: "(R) REST" in s.text())
            self.assertIn("THE TOWN", screen.row(2))
            self.assertEqual(screen.text_at(8, 6, 15), "HP   100 / 5000")
            term.type("r")
            screen = term.wait_for("YOU REST. YOUR HP ARE FULL AGAIN.")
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
            f.write(warrior("Doomed", 1, 1000, 1))
        with TmuxSession() as term:
            token = self.start(term, go_on=True)
            term.wait_for(lambda s: in_combat(s), what="the combat screen")

            screen = drive(term, lambda s: "f" if enemy_present(s) else "Enter",
                           lambda s: "(N) NEW CHARACTER" in s.text())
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

    def test_a_death_the_hall_of_fame_cannot_take_waits_and_lands_once_when_it_can(self):
        scores = self.path("SCORES.DAT")
        old = '"Bran","ROGUE",2,700,10,"2026-12-20","KILLED","NOVICE"\r\n'

        def immutable(on):
            return subprocess.run(["chattr", "+i" if on else "-i", scores], capture_output=True).returncode == 0

        def make_immutable():
            with open(scores, "w", newline="") as f:
                f.write(old)
            if not immutable(True):
                self.skipTest("chattr +i does not work here")
            self.addCleanup(immutable, False)  # whatever happens, the folder can be removed

        faults = {
            "immutable": (make_immutable, lambda: immutable(False), "Permission denied: SCORES.DAT"),
            "a named pipe": (lambda: os.mkfifo(scores), lambda: os.remove(scores), "Not a file: SCORES.DAT"),
            "a folder": (lambda: os.mkdir(scores), lambda: os.rmdir(scores), "Not a file: SCORES.DAT"),
        }
        for fault, (arrange, remove, reason) in faults.items():
            with self.subTest(fault=fault):
                for name in os.listdir(self.folder):
                    os.remove(self.path(name))
                with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
                    f.write(warrior("Doomed", 1, 1000, 1))
                arrange()
                with TmuxSession() as term:
                    token = self.start(term, go_on=True)
                    drive(term, lambda s: "f" if enemy_present(s) else "Enter",
                          lambda s: "THE HALL OF FAME COULD NOT BE WRITTEN." in s.text())
                    screen = term.wait_for(reason)
                    self.assertIn("THE RECORD OF Doomed IS KEPT IN SCORES.NEW", screen.text())
                    screen = term.press_and_wait("Enter", lambda s: "(N) NEW CHARACTER" in s.text(), what="the menu")
                    self.assertIn("Doomed THE WARRIOR HAS BEEN KILLED.", screen.text())
                    self.assertIn("1 RECORD WAITS IN SCORES.NEW FOR THE NEXT START.", screen.text())
                    term.type("q")
                    self.assert_ended_cleanly(term, token)
                self.assertTrue(os.path.exists(self.path("SCORES.NEW")))
                remove()
                for start in range(2):  # the start that lands it, and one more
                    with TmuxSession() as term:
                        token = self.start(term)
                        screen = term.wait_for("(N) NEW CHARACTER")
                        landed = "THE HALL OF FAME HAS TAKEN THE RECORD OF Doomed." in screen.text()
                        self.assertEqual(landed, start == 0, screen.text())
                        term.type("q")
                        self.assert_ended_cleanly(term, token)
                    with open(scores, newline="") as f:
                        lines = f.read().splitlines()
                    self.assertEqual(sum(line.startswith('"Doomed","WARRIOR",1,') for line in lines), 1, lines)
                    self.assertEqual('"Bran"' in "".join(lines), fault == "immutable", lines)
                    self.assertFalse(os.path.exists(self.path("SCORES.NEW")))

    def test_an_interrupt_ends_the_fight_or_the_launcher_keeping_the_character(self):
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(warrior("Keeper", 5000, 5000, 100, experience=321))
        with TmuxSession() as term:
            # In a fight: combat hands the character back and names QUIT.
            token = self.start(term, go_on=True)
            term.wait_for(lambda s: in_combat(s), what="the combat screen")
            term.press("C-c")
            self.assert_ended_cleanly(term, token)
            self.assertEqual(read_items(self.path("OPTIONS.DAT")), ["QUIT"])
            self.assertEqual(read_items(self.path("CHARACTR.BAK"))[:4], ["Keeper", "WARRIOR", "1", "321"])
            self.assertTrue(os.path.samefile(self.path("CHARACTR.KEP"), self.path("CHARACTR.BAK")))
            # In the launcher's own menu, with no character.
            os.remove(self.path("CHARACTR.BAK"))
            os.remove(self.path("CHARACTR.KEP"))
            token = self.start(term)
            term.wait_for("(N) NEW CHARACTER")
            term.press("C-c")
            self.assert_ended_cleanly(term, token)

    def rewrite_character(self, **changes):
        """CHARACTR.BAK as the last run left it, with some values changed."""
        items = read_items(self.path("CHARACTR.BAK"))
        values = dict(name=items[0], class_name=items[1], level=items[2], experience=items[3], gold=items[4],
                      hp=items[5], max_hp=items[6], sp=items[7], max_sp=items[8], attributes=tuple(items[9:13]),
                      weapon=items[13], weapon_attack=items[14], max_attack=items[15], class_code=items[16],
                      separator=items[17], game_text3=items[18], switches=tuple(items[19:30]))
        values.update(changes)
        with open(self.path("CHARACTR.BAK"), "w", newline="") as f:
            f.write(character(**values))

    def test_the_road_from_the_title_through_the_town_and_the_shop_to_the_hall_of_fame(self):
        with TmuxSession() as term:
            # The title, the start menu, how to play, a new character, a fight.
            token = self.start(term)
            term.wait_for("(N) NEW CHARACTER")
            term.press_and_wait("h", lambda s: "HOW TO PLAY" in s.row(2) and "PAGE 1 OF" in s.text(),
                                what="the help's first page")
            # The help both ways, with the terminal's own keys.
            term.press_and_wait("PageDown", lambda s: "PAGE 2 OF" in s.text() and "IN A FIGHT" in s.text(),
                                what="the rules of a fight on page 2")
            screen = term.press_and_wait("End", lambda s: "UP: BACK.  SPACE, ESC OR Q: LEAVE." in s.text(),
                                         what="the last page")
            pages = int(re.search(r"PAGE (\d+) OF \1\.", screen.row(22)).group(1))
            term.press_and_wait("Up", f"PAGE {pages - 1} OF {pages}.")
            term.press_and_wait("Home", "PAGE 1 OF")
            term.press_and_wait("Down", "PAGE 2 OF")
            screen = term.press_and_wait("q", lambda s: "VORNAL KEEPER" in s.row(2), what="the menu again")
            self.assertIn("THERE IS NO CHARACTER IN THIS GAME YET.", screen.text())
            term.press_and_wait("n", "WHAT IS YOUR CHARACTER'S NAME?")
            term.type("Wren")
            term.wait_for("NAME: Wren_")
            term.press_and_wait("Enter", "CHOOSE A CLASS FOR Wren:")
            term.press_and_wait("2", "BEFORE YOUR FIRST FIGHT")
            term.press_and_wait("Enter", lambda s: in_combat(s), what="the first fight")
            to_command_loop(term)
            term.type("q")
            self.assert_ended_cleanly(term, token)
            self.assertEqual(read_items(self.path("CHARACTR.BAK"))[:3], ["Wren", "SORCERER", "1"])

            # The next fights: every enemy blow misses, every blow of Wren's
            # kills, and there is gold for the shop; T at the first NO BATTLE.
            self.rewrite_character(gold=50000, max_attack=999999, switches=switches(on=(1,)))
            token = self.start(term, go_on=True)
            screen = drive(term, lambda s: "f" if enemy_present(s) else "t", lambda s: "(R) REST" in s.text())
            self.assertIn("THE TOWN", screen.row(2))
            gold = int(read_items(self.path("CHARACTR.BAK"))[4])
            self.assertGreaterEqual(gold, 50000)
            term.press_and_wait("s", lambda s: "THE SHOP" in s.row(2), what="the shop")
            # Wren's blows kill at once: the mace would strike softer, and the shop says so first.
            screen = term.press_and_wait("1", "BUY IT ALL THE SAME, FOR 12000 GOLD? (Y/N)")
            self.assertIn("THE IRON MACE LOWERS YOUR MAX. ATTACK FROM 999999 TO 2800.", screen.text())
            self.assertEqual(screen.text_at(7, 22, 9), "OAK STAFF")
            self.assertEqual(screen.text_at(7, 46, 9), "IRON MACE")
            term.press_and_wait("y", "YOU BOUGHT THE IRON MACE.")
            bought = read_items(self.path("CHARACTR.BAK"))
            self.assertEqual(bought[4], str(gold - 12000))
            self.assertEqual(bought[13:16], ["IRON MACE", "70", "2800"])  # 35 x 40 x 70 x 1 / 35
            term.press_and_wait("l", lambda s: "(R) REST" in s.text(), what="the town again")
            term.type("q")
            self.assert_ended_cleanly(term, token)
            self.assertTrue(os.path.exists(self.path("TOWN.DAT")))

            # The next start comes back to the town, not to a fight.
            token = self.start(term)
            screen = term.wait_for("(C) CONTINUE")
            self.assertIn("RESTING IN THE TOWN.", screen.text())
            screen = term.press_and_wait("Enter", lambda s: "(R) REST" in s.text(), what="the town")
            self.assertIn("MAX. ATTACK = 2800", screen.row(9))
            term.type("q")
            self.assert_ended_cleanly(term, token)

            # A death: one HP and blows that always miss; the hall of fame keeps Wren.
            self.rewrite_character(hp=1, max_attack=1, switches=switches())
            token = self.start(term, go_on=True)
            term.press_and_wait("l", lambda s: in_combat(s), what="a fight from the town")
            screen = drive(term, lambda s: "f" if enemy_present(s) else "Enter",
                           lambda s: "HAS BEEN KILLED" in s.text() and "VORNAL KEEPER" in s.row(2))
            self.assertIn("Wren THE SORCERER HAS BEEN KILLED.", screen.text())
            self.assertIn("THE BEST OF THE HALL OF FAME:", screen.text())
            screen = term.press_and_wait("f", lambda s: "HALL OF FAME" in s.row(2), what="the hall of fame")
            self.assertRegex(screen.text_at(6, 6, 69), r"^Wren +SORCERER +1 NOVICE +\d+ KILLED +$")
            term.press_and_wait("Enter", lambda s: "VORNAL KEEPER" in s.row(2), what="the menu again")
            term.type("q")
            self.assert_ended_cleanly(term, token)
        scores = subprocess.run([ZUVAV, "--dir", self.folder, "--scores"], capture_output=True, text=True, check=True)
        self.assertRegex(scores.stdout, r"\n  1 Wren +SORCERER +1 .* KILLED\n")

    def test_a_write_that_fails_in_the_town_is_shown_and_the_game_goes_on(self):
        disk = tempfile.mkdtemp(prefix="vornal-disk-")
        self.addCleanup(shutil.rmtree, disk, ignore_errors=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here to fill: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", disk], check=False)
        kept = warrior("Stuck", 10, 5000, 100)
        with open(os.path.join(disk, "CHARACTR.BAK"), "w", newline="") as f:
            f.write(kept)
        with open(os.path.join(disk, "TOWN.DAT"), "w", newline="") as f:
            f.write('"TOWN"\r\n')
        with TmuxSession() as term:
            token = self.start(term, f"{ZUVAV} --dir {disk}", go_on=False)
            term.wait_for("RESTING IN THE TOWN.")
            term.press_and_wait("Enter", lambda s: "(R) REST" in s.text(), what="the town")
            # The disk fills up while the character waits in the town.
            filler = os.open(os.path.join(disk, "FILLER"), os.O_WRONLY | os.O_CREAT, 0o600)
            try:
                while os.write(filler, b"x" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
            screen = term.press_and_wait("r", "THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:")
            self.assertIn("Disk full: CHARACTR.BAK", screen.text())
            self.assertIn("HP   10 / 5000", screen.text())
            term.type("q")
            self.assert_ended_cleanly(term, token)
        with open(os.path.join(disk, "CHARACTR.BAK"), newline="") as f:
            self.assertEqual(f.read(), kept)


class ScoresCommand(unittest.TestCase):
    """zuvav --scores as a script runs it: the table and status 0, or an error
    naming the folder and status 1, never an empty hall for a folder it
    cannot see."""

    def scores(self, folder):
        """zuvav --scores as cron runs it: no terminal, no TERM."""
        environment = {name: value for name, value in os.environ.items() if name != "TERM"}
        return subprocess.run([ZUVAV, "--scores", "--dir", folder], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, env=environment)

    def test_a_folder_missing_or_a_file_is_an_error_naming_it(self):
        parent = tempfile.mkdtemp(prefix="vornal-scores-")
        self.addCleanup(shutil.rmtree, parent, ignore_errors=True)
        a_file = os.path.join(parent, "file")
        with open(a_file, "w") as f:
            f.write("not a folder")
        for folder, reason in ((os.path.join(parent, "missing"), "no such folder"), (a_file, "not a folder")):
            with self.subTest(folder=folder):
                result = self.scores(folder)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr, f"zuvav: cannot read the hall of fame in {folder}: {reason}\n")
        self.assertFalse(os.path.exists(os.path.join(parent, "missing")))
        result = self.scores(parent)
        self.assertEqual((result.returncode, result.stdout), (0, "No character has entered the hall of fame yet.\n"))


if __name__ == "__main__":
    unittest.main()
