// The victory: the rewards and their caps, the kill's message, the two find
// rolls, the weapon offer and its Y/N question, the maximum attack of each
// class, the potion, and the cleared enemy at the end.
#include "combat/victory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/encounters.h"
#include "combat_fixture.h"
#include "message_box_check.h"
#include "screen_picture.h"

namespace {

using combat::Step;
using testing_support::CombatFixture;
using testing_support::drawForRoll;
using testing_support::KeyWaits;

struct VictoryFixture : CombatFixture {
  VictoryFixture() : shown(keys) {
    combat::Enemy& e = game.enemy;
    e.name = "BERSERKER";
    e.className = "FIGHTER";
    e.level = 9;
    e.expReward = 50;
    e.goldReward = 30000;
    e.strength = 20;
    e.intelligence = 10;
    e.agility = 15;
    e.luck = 12;
    e.hp = -3;
    e.maxHp = 80000;
    e.weaponName = "LONG SWORD";
    e.weaponAttack = 30;
    e.maxAttack = 2674;
    combat::drawFrame(game);
    combat::drawPanels(game);
  }
  // Scripts the two find rolls (1 … 50).
  void findRolls(int weapon, int potion) {
    draws->push(drawForRoll(weapon, 50));
    draws->push(drawForRoll(potion, 50));
  }
  KeyWaits shown;
};

TEST(Rewards, ExperienceAndGoldAreCappedEachOnItsOwn) {
  struct Case {
    float experience, expReward, gold, goldReward;
    float wantExperience, wantGold;
  };
  const std::vector<Case> cases = {
      {999990, 50, 100, 30000, 999999, 30100},      // 9 below the cap and 50 more
      {999949, 50, 969999, 30000, 999999, 999999},  // sums of exactly 999999 stay
      {0, 50, 999999, 1, 50, 999999},
      {999999, 0, 999999, 0, 999999, 999999},
  };
  for (const Case& c : cases) {
    VictoryFixture f;
    f.game.character.experience = c.experience;
    f.game.character.gold = c.gold;
    f.game.enemy.expReward = c.expReward;
    f.game.enemy.goldReward = c.goldReward;
    f.findRolls(3, 3);
    f.keys.pushKeys("x");
    EXPECT_EQ(combat::enemyKilled(f.game), Step::EncounterStart);
    EXPECT_EQ(f.game.character.experience, c.wantExperience) << c.experience;
    EXPECT_EQ(f.game.character.gold, c.wantGold) << c.gold;
  }
}

// The kill's message shows the enemy's rewards even when a cap cut what was
// added; the enemy's fields are blanked before the key is awaited.
TEST(Kill, TheMessageAndTheBlankedEnemyPanel) {
  VictoryFixture f;
  f.game.character.experience = 999990;
  f.findRolls(3, 50);
  f.keys.pushKeys("x");
  combat::enemyKilled(f.game);
  ASSERT_EQ(f.shown.screens.size(), 1u);
  const console::Screen& at = f.shown.at(0);
  testing_support::expectRows(at, 16, {
      "  ║            (F) FIGHT                  ║   YOU KILLED IT!                ║",
      "  ║            (C) CAST SPELL             ║                                 ║",
      "  ║            (V) VIEW STATS             ║   YOU FOUND 30000 GOLD          ║",
      "  ║            (T) ENTER TOWN             ║   YOU GAINED 50 EXP.            ║",
      "  ║            (R) RUN AWAY               ║                                 ║",
      "  ║            (S) SAVE GAME              ║   PRESS ANY KEY                 ║",
  });
  EXPECT_EQ(testing_support::colorRow(at, 18, 44, 76), "...CCC.CCCCC.CCCCC.CCCC..........");
  EXPECT_EQ(testing_support::colorRow(at, 19, 44, 76), "...CCC.CCCCCC.CC.CCCC............");
  EXPECT_EQ(testing_support::colorRow(at, 21, 44, 76), "...FFFFF.FFF.FFF.................");
  testing_support::expectRows(at, 2, {
      "  ╔═╝  NAME:  ARWEN                    ║    NAME:                         ╚═╗",
      "  ║    CLASS: WARRIOR                  ║    CLASS:                          ║",
      "  ║    LEVEL: 1                        ║    LEVEL:                          ║",
  });
  EXPECT_EQ(at.text(6, 41, 76), "  EXPERIENCE:         GOLD:         ");
  EXPECT_EQ(at.text(8, 41, 76), "        HP                          ");
  EXPECT_EQ(f.game.character.experience, 999999.0f);
}

// Both find rolls are drawn on every kill, before anything is shown; 1 and 2
// win. The weapon comes first, then the potion.
TEST(Finds, WhichRollsOfferWhat) {
  struct Case {
    int weaponRoll, potionRoll;
    std::vector<std::string> notices;  // row 16 at each key wait
  };
  const std::vector<Case> cases = {
      {3, 50, {"YOU KILLED IT!"}},
      {1, 3, {"YOU KILLED IT!", "YOU FOUND A(N):"}},
      {2, 50, {"YOU KILLED IT!", "YOU FOUND A(N):"}},
      {50, 1, {"YOU KILLED IT!", "YOU FOUND A HEALTH"}},
      {4, 2, {"YOU KILLED IT!", "YOU FOUND A HEALTH"}},
      {2, 1, {"YOU KILLED IT!", "YOU FOUND A(N):", "YOU FOUND A HEALTH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.weaponRoll) + " " + std::to_string(c.potionRoll));
    VictoryFixture f;
    f.findRolls(c.weaponRoll, c.potionRoll);
    f.keys.pushKeys("xNx");
    EXPECT_EQ(combat::enemyKilled(f.game), Step::EncounterStart);
    EXPECT_EQ(f.draws->taken(), 2u);
    EXPECT_EQ(f.game.rolls.weaponFindRoll, static_cast<float>(c.weaponRoll));
    EXPECT_EQ(f.game.rolls.potionFindRoll, static_cast<float>(c.potionRoll));
    std::vector<std::string> notices;
    for (const console::Screen& at : f.shown.screens) notices.push_back(testing_support::boxText(at, 16));
    EXPECT_EQ(notices, c.notices);
  }
}

// The offer in its colours; at the question only Y and N (either case)
// answer, every other key is read and ignored.
TEST(WeaponFind, TheOfferAndItsQuestion) {
  VictoryFixture f;
  f.findRolls(1, 3);
  f.keys.pushKeys("x");
  f.keys.pushKeys("ab1 Q");
  f.keys.pushKey(console::kEnter);
  f.keys.pushKey(console::kEsc);
  f.keys.pushKeys("y");
  combat::enemyKilled(f.game);
  EXPECT_EQ(f.keys.keysRead(), 9u);
  ASSERT_EQ(f.shown.screens.size(), 9u);
  const console::Screen& at = f.shown.at(1);
  testing_support::expectRows(at, 16, {
      "  ║            (F) FIGHT                  ║   YOU FOUND A(N):               ║",
      "  ║            (C) CAST SPELL             ║   LONG SWORD                    ║",
      "  ║            (V) VIEW STATS             ║   ATTACK = 30                   ║",
      "  ║            (T) ENTER TOWN             ║                                 ║",
      "  ║            (R) RUN AWAY               ║   DO YOU WANT IT? (Y/N)         ║",
      "  ║            (S) SAVE GAME              ║                                 ║",
  });
  EXPECT_EQ(testing_support::colorRow(at, 16, 44, 76), "...CCC.CCCCC.CCCCC...............");
  EXPECT_EQ(testing_support::colorRow(at, 17, 44, 76), "...AAAA.AAAAA....................");
  EXPECT_EQ(testing_support::colorRow(at, 18, 44, 76), "...AAAAAA.A.AA...................");
  EXPECT_EQ(testing_support::colorRow(at, 20, 44, 76), "...EE.EEE.EEEE.EEE.EEEEE.........");
  for (std::size_t wait = 2; wait < 9; ++wait) EXPECT_EQ(testing_support::boxText(f.shown.at(wait), 20), "DO YOU WANT IT? (Y/N)");
  EXPECT_EQ(f.game.character.weaponName, "LONG SWORD");
  EXPECT_EQ(f.game.character.weaponAttack, 30.0f);
}

TEST(WeaponFind, NLeavesTheWeaponAndEverythingElse) {
  for (const char* answer : {"N", "n", "zn"}) {
    VictoryFixture f;
    f.game.character.weaponName = "DAGGER";
    f.game.character.weaponAttack = 6;
    f.game.character.maxAttack = 17;
    f.findRolls(2, 3);
    f.keys.pushKeys("x");
    f.keys.pushKeys(answer);
    combat::enemyKilled(f.game);
    EXPECT_EQ(f.game.character.weaponName, "DAGGER") << answer;
    EXPECT_EQ(f.game.character.weaponAttack, 6.0f);
    EXPECT_EQ(f.game.character.maxAttack, 17.0f);
    EXPECT_EQ(f.keys.keysLeft(), 0u);
  }
}

// The maximum attack after taking a weapon, by class code: the product
// first, then the division, floored exactly; other codes keep it. The
// attributes differ, so each formula shows which one it used.
TEST(WeaponFind, TheMaximumAttackOfEachClassCode) {
  struct Case {
    const char* classCode;
    float strength, intelligence, agility, luck, level, weaponAttack;
    float want;
  };
  const std::vector<Case> cases = {
      {"1", 10, 8, 10, 7, 2, 20, 100},     // floor(4000 / 40)
      {"3", 10, 10, 8, 7, 2, 20, 114},     // floor(4000 / 35)
      {"1", 10, 11, 12, 13, 2, 20, 120},   // strength × agility / 40
      {"2", 10, 11, 12, 13, 2, 20, 148},   // strength × luck / 35
      {"3", 10, 11, 12, 13, 2, 20, 125},   // strength × intelligence / 35
      {"4", 10, 11, 12, 13, 2, 20, 148},   // strength × luck / 35
      {"2", 7, 1, 1, 5, 1, 1, 1},          // exactly 35 / 35
      {"2", 99, 1, 1, 97, 35, 121, 1161963},  // the product is beyond what a float holds exactly
      {"1", 99, 1, 97, 1, 40, 121, 1161963},
      {"0", 10, 11, 12, 13, 2, 20, 340},
      {"", 10, 11, 12, 13, 2, 20, 340},
      {"1 ", 10, 11, 12, 13, 2, 20, 340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("class code '") + c.classCode + "' want " + std::to_string(c.want));
    VictoryFixture f;
    combat::Character& ch = f.game.character;
    ch.classCode = c.classCode;
    ch.strength = c.strength;
    ch.intelligence = c.intelligence;
    ch.agility = c.agility;
    ch.luck = c.luck;
    ch.level = c.level;
    ch.maxAttack = 340;
    f.game.enemy.weaponAttack = c.weaponAttack;
    f.findRolls(1, 3);
    f.keys.pushKeys("xY");
    combat::enemyKilled(f.game);
    EXPECT_EQ(ch.weaponAttack, c.weaponAttack);
    EXPECT_EQ(ch.weaponName, "LONG SWORD");
    EXPECT_EQ(ch.maxAttack, c.want);
  }
}

TEST(WeaponFind, AWorseWeaponIsTakenAllTheSame) {
  VictoryFixture f;
  f.game.character.weaponAttack = 90;
  f.game.character.maxAttack = 5000;
  f.game.enemy.weaponName = "STICK";
  f.game.enemy.weaponAttack = 1;
  f.findRolls(1, 3);
  f.keys.pushKeys("xy");
  combat::enemyKilled(f.game);
  EXPECT_EQ(f.game.character.weaponName, "STICK");
  EXPECT_EQ(f.game.character.maxAttack, 2.0f);  // the sample fighter: floor(10 × 9 × 1 × 1 / 40)
}

// 100000 HP, then no more than the maximum.
TEST(Potion, AddsAHundredThousandUpToTheMaximum) {
  struct Case {
    float hp, maxHp, want;
  };
  const std::vector<Case> cases = {
      {10, 50, 50},
      {10, 200000, 100010},
      {-5, 100000, 99995},
      {50000, 150000, 150000},
      {250, 250, 250},
  };
  for (const Case& c : cases) {
    VictoryFixture f;
    f.game.character.hp = c.hp;
    f.game.character.maxHp = c.maxHp;
    f.findRolls(3, 1);
    f.keys.pushKeys("xx");
    combat::enemyKilled(f.game);
    EXPECT_EQ(f.game.character.hp, c.want) << c.hp << " of " << c.maxHp;
  }
}

TEST(Potion, TheNoticeAndItsKey) {
  VictoryFixture f;
  f.findRolls(3, 2);
  f.keys.pushKeys("xq");
  combat::enemyKilled(f.game);
  ASSERT_EQ(f.shown.screens.size(), 2u);
  const console::Screen& at = f.shown.at(1);
  EXPECT_EQ(testing_support::boxText(at, 16), "YOU FOUND A HEALTH");
  EXPECT_EQ(testing_support::boxText(at, 17), "POTION.");
  EXPECT_EQ(testing_support::boxText(at, 18), "");
  EXPECT_EQ(testing_support::boxText(at, 19), "PRESS ANY KEY");
  EXPECT_EQ(testing_support::colorRow(at, 17, 47, 53), "CCCCCCC");
  EXPECT_EQ(testing_support::colorRow(at, 19, 47, 59), "FFFFF.FFF.FFF");
  EXPECT_EQ(f.game.anyKey, 'q');
}

// After the finds the enemy is cleared (its weapon attack and maximum attack
// kept), the enemy heading shows the empty enemy, the character's fields are
// blank, and the next step is a new encounter, not the command loop.
TEST(Kill, EndsWithTheEnemyClearedAndANewEncounter) {
  VictoryFixture f;
  f.findRolls(3, 3);
  f.keys.pushKeys("x");
  EXPECT_EQ(combat::enemyKilled(f.game), Step::EncounterStart);
  const combat::Enemy& e = f.game.enemy;
  EXPECT_FALSE(e.present());
  EXPECT_EQ(e.className, "");
  EXPECT_EQ(e.weaponName, std::string(19, ' '));
  EXPECT_EQ(e.weaponAttack, 30.0f);
  EXPECT_EQ(e.maxAttack, 2674.0f);
  EXPECT_EQ(e.hp, 0.0f);
  EXPECT_EQ(e.expReward, 0.0f);
  testing_support::expectRows(f.screen(), 2, {
      "  ╔═╝  NAME:  ARWEN                    ║    NAME:                         ╚═╗",
      "  ║    CLASS: WARRIOR                  ║    CLASS:                          ║",
      "  ║    LEVEL: 1                        ║    LEVEL: 0                        ║",
      "  ╠════════════════════════════════════╬════════════════════════════════════╣",
      "  ║  EXPERIENCE:         GOLD:         ║  EXPERIENCE:         GOLD:         ║",
      "  ║       WEAPON:                      ║       WEAPON:                      ║",
      "  ║        HP                          ║        HP                          ║",
  });
}

}  // namespace
