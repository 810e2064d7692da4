// Rest in the town: HP for nothing, spell points for gold at a price that
// follows the level, as far as the gold goes.
#include <gtest/gtest.h>

#include "game/classes.h"
#include "zuvav/character_creation.h"
#include "zuvav/rest.h"

namespace {

game::Character ofClass(std::string_view code) { return zuvav::newCharacter("ARWEN", *game::findClass(code)); }

TEST(Rest, FillsTheHpAndLeavesTheSpellPointsAndTheGold) {
  game::Character c = ofClass("3");
  c.hp = 1;
  c.sp = -76500;
  c.gold = 10;
  zuvav::rest(c);
  EXPECT_EQ(c.hp, c.maxHp);
  EXPECT_EQ(c.sp, -76500);
  EXPECT_EQ(c.gold, 10);
}

TEST(SpellPoints, ThePriceOfTheMissingPointsFollowsTheLevel) {
  game::Character c = ofClass("2");  // 4000 SP
  EXPECT_EQ(zuvav::spellPointsRefillPrice(c), 0) << "none missing";
  c.sp = 3000;
  const float atLevelOne = zuvav::spellPointsRefillPrice(c);
  EXPECT_GT(atLevelOne, 0);
  c.level = 6;
  EXPECT_EQ(zuvav::spellPointsRefillPrice(c), 6 * atLevelOne);
  c.sp = -1000;  // below zero after a DEATH: the debt is paid too
  EXPECT_EQ(zuvav::spellPointsRefillPrice(c), 5 * 6 * atLevelOne);
  c.sp = c.maxSp + 100;  // more than the maximum, as an old file may hold
  EXPECT_EQ(zuvav::spellPointsRefillPrice(c), 0);
}

TEST(SpellPoints, AreBoughtAsFarAsTheGoldGoes) {
  struct Case {
    const char* what;
    float sp;
    float gold;
    float spAfter;
    float goldAfter;
  };
  game::Character c = ofClass("2");  // 4000 SP at level 1
  c.sp = 0;
  const float full = zuvav::spellPointsRefillPrice(c);
  const float point = full / c.maxSp;
  const Case cases[] = {
      {"enough for all", 0, full + 3, 4000, 3},
      {"exactly enough", 0, full, 4000, 0},
      {"enough for a quarter", 0, full / 4, 1000, 0},
      {"not a point's worth", 0, point - 1, 0, point - 1},
      {"nothing missing", 4000, full, 4000, full},
      {"a debt below zero", -2000, full, 2000, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game::Character before = c;
    before.sp = k.sp;
    before.gold = k.gold;
    const game::Character after = zuvav::withSpellPointsBought(before);
    EXPECT_EQ(after.sp, k.spAfter);
    EXPECT_EQ(after.gold, k.goldAfter);
    EXPECT_EQ(after.hp, before.hp);
  }
}

}  // namespace
