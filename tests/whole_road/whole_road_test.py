"""The whole road through the real programs in a real terminal: a new
character made in `zuvav`, past `title`, taught the rules of a fight, taken
from level 1 to the second rank by fights in `combat` and visits to the
town (rest, train, buy), and at the end given up for another, so that it
enters the hall of fame with the rank it reached.

The fights follow a simple policy: strike while an enemy is there, run away
below half the HP, go to the town at every NO BATTLE; a weapon found is
left. In the town: rest, train as far as the experience and the gold
allow, then, once on the road, buy the cheapest weapon the shop sells at the
level that the gold pays for and that strikes harder, leave. The road ends
at the second rank with a weapon bought.

The enemies come by the clock, so the road must hold whatever comes: after
its first fight, the new character's file is given HP that the enemies of
the first level band cannot take between two visits to the town (their
hardest blow is about 3,000), and the policy runs from them below half.
Everything else (the blows, levels, experience, gold, prices and training)
is the game's own.

The rank to reach is read from the game's rank table, game/ranks.cpp."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from combat_screen import clear_message_box, enemy_present, in_combat, message_box, waits_at_prompt  # noqa: E402
from handoff_files import character, read_items  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

ZUVAV = os.environ["ZUVAV_BINARY"]
RANKS = os.path.join(HERE, "..", "..", "game", "ranks.cpp")

NAME = "Road"
SURE_HP = 400000
STEP_LIMIT = 1500     # keys from the town to the town before the road counts as lost
ROAD_SECONDS = 120    # the whole road, with room for a slow machine


def ranks():
    """The rank table: (first level, name), in order."""
    with open(RANKS) as f:
        table = f.read().split("kRanks = {{", 1)[1].split("}};", 1)[0]
    return [(int(level), name) for level, name in re.findall(r'\{(\d+), "([A-Z ]+)"\}', table)]


def in_town(screen):
    return "THE TOWN" in screen.row(2) and "(R) REST" in screen.text()


def town_level(screen):
    return int(re.search(r"LEVEL:\s+(\d+)", screen.text()).group(1))


def town_rank(screen):
    return re.search(r"RANK:\s+([A-Z]+)", screen.text()).group(1)


def panel_points(screen):
    """The character's HP and maximum HP from the combat panel."""
    hp, max_hp = re.search(r"HP\s+(-?\d+)\s*/\s*(\d+)", screen.row(8)).groups()
    return int(hp), int(max_hp)


class WholeRoad(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornal-road-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.started = time.monotonic()

    def items(self):
        return read_items(os.path.join(self.folder, "CHARACTR.BAK"))

    def start(self, term):
        """The launcher, past the title, at the start menu."""
        token = term.run(f"{ZUVAV} --dir {self.folder}")
        term.wait_for("Press any key to continue")
        term.press_and_wait("Enter", lambda s: "VORNAL KEEPER" in s.row(2), what="the start menu")
        return token

    def ended(self, term, token):
        self.assertEqual(term.wait_exit(token), 0)
        before, after = term.stty(token)
        self.assertEqual(before, after)

    def make_character(self, term, name, replacing=False):
        """A new warrior through the start menu, past the rules of a fight,
        up to its first fight's command loop."""
        term.type("n")
        if replacing:
            term.press_and_wait("y", "WHAT IS YOUR CHARACTER'S NAME?")
        term.wait_for("WHAT IS YOUR CHARACTER'S NAME?")
        term.type(name)
        term.wait_for(f"NAME: {name}_")
        term.press_and_wait("Enter", f"CHOOSE A CLASS FOR {name}:")
        screen = term.press_and_wait("1", "BEFORE YOUR FIRST FIGHT")
        self.assertIn('ANSWERS "NOT IN COMBAT"', screen.text())
        term.press_and_wait("Enter", lambda s: in_combat(s) and "PRESS ANY KEY" in message_box(s),
                            what="the first fight")
        # The announcement takes the next key, whatever it is.
        term.press_and_wait("q", lambda s: in_combat(s) and not waits_at_prompt(s), what="the command loop")

    def make_the_road_sure(self):
        items = self.items()
        self.assertEqual(items[:4], [NAME, "WARRIOR", "1", "0"])
        with open(os.path.join(self.folder, "CHARACTR.BAK"), "w", newline="") as f:
            f.write(character(name=items[0], class_name=items[1], level=items[2], experience=items[3], gold=items[4],
                              hp=SURE_HP, max_hp=SURE_HP, sp=items[7], max_sp=items[8], attributes=tuple(items[9:13]),
                              weapon=items[13], weapon_attack=items[14], max_attack=items[15], class_code=items[16],
                              separator=items[17], game_text3=items[18], switches=tuple(items[19:30])))

    def fight_to_the_town(self, term):
        """Fights by the policy until a NO BATTLE leads to the town; returns the town's screen."""
        screen = term.wait_for(in_combat, what="a fight")
        for _ in range(STEP_LIMIT):
            if "ENTERING TOWN" in message_box(screen):
                # Its key ends the fight: the next screen is the launcher's.
                return term.press_and_wait("Enter", in_town, what="the town")
            if waits_at_prompt(screen):
                key = "n" if "(Y/N)" in message_box(screen) else "Enter"
            else:
                if message_box(screen).strip():
                    screen = clear_message_box(term)  # so that the next command shows
                if enemy_present(screen):
                    hp, max_hp = panel_points(screen)
                    key = "r" if hp < max_hp // 2 else "f"
                else:
                    key = "t"
            before = screen.text()
            screen = term.press_and_wait(key, lambda s: s.text() != before and in_combat(s),
                                         what=f"the screen after {key!r}")
            self.assertLess(time.monotonic() - self.started, ROAD_SECONDS, "the road takes too long")
        self.fail("no way to the town in %d keys; screen:\n%s" % (STEP_LIMIT, screen.text()))

    def rest_and_train(self, term, up_to):
        """Rests, then trains as long as the town allows, up to the level; returns the level."""
        while True:
            term.press_and_wait("r", "YOU REST.")
            items = self.items()
            self.assertEqual(items[5], items[6], "the rest is written at once")
            level = int(items[2])
            if level == up_to:
                return level
            screen = term.press_and_wait("t", lambda s: in_town(s) and "YOU REST." not in s.text(),
                                         what="the training's answer")
            if town_level(screen) == level:
                return level
            self.assertEqual(town_level(screen), level + 1)
            self.assertEqual(int(self.items()[2]), level + 1, "the training is written at once")

    def buy_if_the_gold_pays(self, term):
        """In the shop, the cheapest weapon on sale that the gold pays for and
        that the shop has no word against (in hand, not yet sold at the level,
        a lower attack); True when one was bought."""
        screen = term.press_and_wait("s", lambda s: "THE SHOP" in s.row(2), what="the shop")
        gold = int(self.items()[4])
        offers = [re.search(r"\((\d)\) (\S.*?\S) +\d+ +(\d+) +\d+(.*)", screen.row(r)) for r in range(9, 18)]
        affordable = sorted((int(m.group(3)), m.group(1), m.group(2)) for m in offers
                            if m and int(m.group(3)) <= gold and m.group(4).strip(" ║") == "")
        if not affordable:
            term.press_and_wait("l", in_town, what="the town again")
            return False
        price, digit, name = affordable[0]
        term.press_and_wait(digit, "(Y/N)")
        term.press_and_wait("y", f"YOU BOUGHT THE {name}.")
        items = self.items()
        self.assertEqual(items[13], name)
        self.assertEqual(int(items[4]), gold - price)
        term.press_and_wait("l", in_town, what="the town again")
        return True

    def test_a_new_character_goes_from_level_one_to_the_second_rank_and_into_the_hall_of_fame(self):
        (_, first_rank), (goal_level, goal_rank) = ranks()[:2]
        with TmuxSession() as term:
            # A new character and the beginning of its first fight; then it is made sure.
            token = self.start(term)
            self.make_character(term, NAME)
            term.type("q")
            self.ended(term, token)
            self.make_the_road_sure()

            # The road: fights, and the town at every NO BATTLE.
            token = self.start(term)
            self.assertIn(f"({first_rank})", term.screen().text())
            term.press("Enter")
            level, bought, visits = 1, False, 0
            while level < goal_level or not bought:
                self.fight_to_the_town(term)
                visits += 1
                level = self.rest_and_train(term, up_to=goal_level)
                if not bought:
                    bought = self.buy_if_the_gold_pays(term)
                if level < goal_level or not bought:
                    term.press_and_wait("l", in_combat, what="the fights after the town")
            screen = term.screen()
            self.assertEqual(town_level(screen), goal_level)
            self.assertEqual(town_rank(screen), goal_rank)
            term.type("q")
            self.ended(term, token)

            # The next start tells the rank; a new character replaces the one of the road.
            token = self.start(term)
            screen = term.screen()
            self.assertIn(f"{NAME} THE WARRIOR", screen.text())
            self.assertIn(f"({goal_rank})", screen.text())
            self.assertIn("RESTING IN THE TOWN.", screen.text())
            self.make_character(term, "Next", replacing=True)
            term.type("q")
            self.ended(term, token)

            # The hall of fame keeps the character of the road with its rank.
            token = self.start(term)
            screen = term.press_and_wait("f", lambda s: "HALL OF FAME" in s.row(2), what="the hall of fame")
            rows = [screen.row(r) for r in range(1, 24) if f" {NAME} " in screen.row(r)]
            self.assertEqual(len(rows), 1, screen.text())
            self.assertRegex(rows[0], rf" {NAME} +WARRIOR +{goal_level} +{goal_rank} +\d+ +RETIRED")
            term.press_and_wait("Enter", lambda s: "VORNAL KEEPER" in s.row(2), what="the menu again")
            term.type("q")
            self.ended(term, token)
        scores = subprocess.run([ZUVAV, "--dir", self.folder, "--scores"], capture_output=True, text=True, check=True)
        self.assertRegex(scores.stdout, rf"\n +1 +{NAME} +WARRIOR +{goal_level} +{goal_rank} .*RETIRED")
        print(f"the road: level {goal_level} ({goal_rank}) after {visits} visits to the town, "
              f"{time.monotonic() - self.started:.1f} s", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
