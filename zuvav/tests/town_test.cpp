// The town: the training rule, resting, and the town screen's keys.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "framed_row.h"
#include "game/classes.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "zuvav/town.h"

namespace {

using testing_support::dump;
using testing_support::trimmedRow;
using zuvav_testing::framed;

game::Character ofClass(std::string_view code) { return zuvav::newCharacter("ARWEN", *game::findClass(code)); }

TEST(TrainingRule, NeedsSixHundredTimesTheLevelSquared) {
  const std::pair<float, float> cases[] = {{1, 600}, {2, 2400}, {3, 5400}, {10, 60000}, {31, 576600}};
  for (const auto& [level, needed] : cases) {
    EXPECT_EQ(zuvav::experienceToTrain(level), needed) << level;
    game::Character c = ofClass("1");
    c.level = level;
    c.experience = needed - 1;
    EXPECT_FALSE(zuvav::canTrain(c)) << level;
    c.experience = needed;
    EXPECT_TRUE(zuvav::canTrain(c)) << level;
  }
}

TEST(TrainingRule, RaisesTheLevelThePointsAndTheMaximumAttackOfEachClass) {
  struct Expected {
    std::string_view code;
    float maxHp, hp, maxSp, sp, maxAttack;  // at level 2, from 100 HP and -500 SP
  };
  const Expected expected[] = {
      {"1", 16000, 4100, 0, -500, 4050},      // 45 × 40 × 45 × 2 / 40
      {"2", 15000, 3600, 6000, 1500, 3200},   // 35 × 40 × 40 × 2 / 35
      {"3", 14500, 3600, 86000, 1500, 3150},  // 35 × 45 × 35 × 2 / 35
      {"4", 16000, 4100, 0, -500, 3600},      // 35 × 45 × 40 × 2 / 35
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    game::Character c = ofClass(e.code);
    c.hp = 100;
    c.sp = -500;  // after a DEATH spell
    c.experience = 600;
    zuvav::train(c);
    EXPECT_EQ(c.level, 2);
    EXPECT_EQ(c.maxHp, e.maxHp);
    EXPECT_EQ(c.hp, e.hp);
    EXPECT_EQ(c.maxSp, e.maxSp);
    EXPECT_EQ(c.sp, e.sp);
    EXPECT_EQ(c.maxAttack, e.maxAttack);
    EXPECT_EQ(c.experience, 600) << "experience is not spent";
  }
}

TEST(TrainingRule, WorksTheMaximumAttackOutWithTheWeaponInHand) {
  game::Character c = ofClass("1");  // strength 45, agility 40
  c.weaponName = "SWORD OF DEATH";
  c.weaponAttack = 62;
  c.level = 2;
  c.experience = 4000;
  zuvav::train(c);
  EXPECT_EQ(c.maxAttack, 45 * 40 * 62 * 3 / 40);  // 8370, exact
}

TEST(TrainingRule, AClassOutsideTheTableGainsOnlyTheLevel) {
  game::Character c = ofClass("1");
  c.classCode = "7";
  c.experience = 1000;
  const game::Character before = c;
  zuvav::train(c);
  EXPECT_EQ(c.level, 2);
  EXPECT_EQ(c.maxHp, before.maxHp);
  EXPECT_EQ(c.maxAttack, before.maxAttack);
}

TEST(Rest, FillsHpAndSp) {
  game::Character c = ofClass("3");
  c.hp = 1;
  c.sp = -76500;
  zuvav::rest(c);
  EXPECT_EQ(c.hp, c.maxHp);
  EXPECT_EQ(c.sp, c.maxSp);
}

// The town on the screen model; what it writes is recorded, and a write
// can be made to fail as a full disk would.
struct TownFixture {
  zuvav::TownExit visit(std::string_view pressed) {
    keys.pushKeys(pressed);
    return zuvav::visitTown(console, character, "/", [this](const game::Character& c) {
      if (failWrites) throw console::FatalError("Disk full", "CHARACTR.BAK");
      written.push_back(c);
    });
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }

  console::Headless keys;
  console::Console console{keys};
  game::Character character = ofClass("2");
  std::vector<game::Character> written;
  bool failWrites = false;
};

TEST(Town, ShowsTheCharacterAndTheChoicesInTheGamesStyle) {
  TownFixture t;
  t.character.hp = 120;
  t.character.experience = 250;
  t.character.gold = 9999;
  EXPECT_EQ(t.visit("q"), zuvav::TownExit::Quit);
  const console::Screen& s = t.console.screen();
  EXPECT_EQ(trimmedRow(s, 2), framed(std::string(32, ' ') + "THE TOWN")) << dump(s);
  EXPECT_EQ(t.row(5), framed("  NAME:  ARWEN                        CLASS: SORCERER"));
  EXPECT_EQ(t.row(6), framed("  LEVEL: 1                            EXPERIENCE: 250"));
  EXPECT_EQ(t.row(7), framed("  GOLD: 9999                          MAX. ATTACK = 1600"));
  EXPECT_EQ(t.row(8), framed("  HP   120 / 11500                    SP   4000 / 4000"));
  EXPECT_EQ(t.row(10), framed("  TRAINING TO LEVEL 2 NEEDS 600 EXPERIENCE."));
  EXPECT_EQ(t.row(12), framed("  (R) REST         HP AND SP BACK TO THEIR MAXIMUM"));
  EXPECT_EQ(t.row(14), framed("  (S) SHOP         WEAPONS FOR GOLD"));
  EXPECT_EQ(t.row(15), framed("  (H) HOW TO PLAY  THE KEYS, THE SPELLS, THE RULES (ALSO ?)"));
  EXPECT_EQ(t.row(17), framed("  (Q) QUIT GAME    THE CHARACTER WAITS HERE FOR THE NEXT START"));
  // Heading yellow, labels in the panel's colours, choices light cyan.
  EXPECT_EQ(testing_support::colorRow(s, 2, 36, 43), "EEE.EEEE");
  EXPECT_EQ(testing_support::colorRow(s, 5, 6, 10), "CCCCC");
  EXPECT_EQ(testing_support::colorRow(s, 12, 6, 8), "BBB");
}

TEST(Town, RestFillsThePointsAndKeepsTheCharacterAtOnce) {
  TownFixture t;
  t.character.hp = 10;
  t.character.sp = 0;
  EXPECT_EQ(t.visit("rL"), zuvav::TownExit::Leave);
  EXPECT_EQ(t.character.hp, t.character.maxHp);
  EXPECT_EQ(t.character.sp, t.character.maxSp);
  ASSERT_EQ(t.written.size(), 1u);
  EXPECT_EQ(t.written[0], t.character);
  EXPECT_EQ(t.row(19), framed("  YOU REST. HP AND SP ARE FULL AGAIN."));
}

TEST(Town, TrainsOnlyWhenTheExperienceAllows) {
  TownFixture t;
  t.character.experience = 599;
  t.visit("tq");
  EXPECT_EQ(t.character.level, 1);
  EXPECT_TRUE(t.written.empty());
  EXPECT_EQ(t.row(19), framed("  YOU NEED 600 EXPERIENCE TO TRAIN."));

  TownFixture u;
  u.character.experience = 2400;
  u.visit("TTQ");  // enough for two levels, one at a time
  EXPECT_EQ(u.character.level, 3);
  EXPECT_EQ(u.written.size(), 2u);
  EXPECT_EQ(u.row(19), framed("  YOU ARE NOW LEVEL 3!"));
  EXPECT_EQ(u.row(10), framed("  TRAINING TO LEVEL 4 NEEDS 5400 EXPERIENCE."));
}

TEST(Town, LeavesOrQuitsAndIgnoresOtherKeys) {
  const std::pair<const char*, zuvav::TownExit> cases[] = {
      {"l", zuvav::TownExit::Leave}, {"L", zuvav::TownExit::Leave}, {"q", zuvav::TownExit::Quit},
      {"\x1b", zuvav::TownExit::Quit}, {"x9 \rQ", zuvav::TownExit::Quit}};
  for (const auto& [pressed, exit] : cases) {
    TownFixture t;
    const game::Character before = t.character;
    EXPECT_EQ(t.visit(pressed), exit) << pressed;
    EXPECT_EQ(t.character, before);
    EXPECT_EQ(t.keys.keysLeft(), 0u);
  }
}

}  // namespace
