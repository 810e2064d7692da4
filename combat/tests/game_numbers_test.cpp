// Numbers beyond the game's range: a computed number is held at the largest
// finite single-precision value, so that the products of huge attributes
// neither show as INF nor reach a hand-off file that no reader accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "combat/handoff_files.h"
#include "combat/spells.h"
#include "combat/victory.h"
#include "combat_fixture.h"
#include "console/game_number.h"
#include "console/text.h"
#include "message_box_check.h"
#include "tests/support/case_name.h"

namespace {

using combat::Step;
using console::kLargestNumber;
using testing_support::drawForRoll;

TEST(GameNumber, ExactValuesAreStoredAsTheNearestNumberAndHeldAtTheEdgesOfTheRange) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double exact;
    float stored;
  };
  const Case cases[] = {
      {"a whole number", 250, 250},
      {"a negative one", -3, -3},
      {"nine digits, to the nearest number", 123456789.0, 123456792.0f},
      {"the largest number itself", kLargestNumber, kLargestNumber},
      {"just beyond it, where a plain conversion gives infinity", 3.4028236e38, kLargestNumber},
      {"far beyond it", 1.125e41, kLargestNumber},
      {"far below the negative edge", -1e300, -kLargestNumber},
      {"an infinity", kInfinity, kLargestNumber},
      {"a negative infinity", -kInfinity, -kLargestNumber},
      {"not a number", std::nan(""), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::gameNumber(c.exact), c.stored) << c.name;
    EXPECT_TRUE(std::isfinite(console::gameNumber(c.exact))) << c.name;
  }
  EXPECT_EQ(console::floorValue(1e300), kLargestNumber);
  EXPECT_EQ(console::floorValue(-2.5), -3);
}

// The products of the game's rules that pass the range for huge attributes
// or levels (accepted from a file), each through the step that computes it.
struct HugeCase {
  const char* what;
  std::function<void(combat::Character&)> arrange;
  std::string keys;
  std::function<Step(combat::Game&)> run;
  std::function<void(const combat::Game&)> check;
  std::string shown;  // a line of the message box at some key wait, or nothing
};

void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.what; }

std::vector<HugeCase> hugeCases() {
  return {
      {"a weapon taken by strength and agility of 1E20",
       [](combat::Character& c) {
         c.strength = 1e20f;
         c.agility = 1e20f;
       },
       "xyx",  // the kill, the weapon, the potion that comes with it
       [](combat::Game& g) {
         g.enemy.hp = -3;
         return combat::enemyKilled(g);
       },
       [](const combat::Game& g) { EXPECT_EQ(g.character.maxAttack, kLargestNumber); },
       ""},
      {"LAVA cast at a level of 1E35",
       [](combat::Character& c) {
         c.classCode = "2";
         c.level = 1e35f;
         c.sp = 20000;
       },
       "1x",
       [](combat::Game& g) { return combat::castSpell(g); },
       [](const combat::Game& g) {
         EXPECT_EQ(g.rolls.spellDamage, kLargestNumber);
         EXPECT_EQ(g.enemy.hp, -kLargestNumber);
       },
       "ENEMY LOST 3.402823E+38 HP!"},
      {"HEAL cast with an intelligence of 1E36",
       [](combat::Character& c) {
         c.classCode = "2";
         c.intelligence = 1e36f;
         c.hp = 3e38f;
         c.maxHp = kLargestNumber;
         c.sp = 20000;
       },
       "m3x",
       [](combat::Game& g) { return combat::castSpell(g); },
       [](const combat::Game& g) {
         EXPECT_EQ(g.rolls.healAmount, kLargestNumber);
         EXPECT_EQ(g.character.hp, kLargestNumber);
       },
       "YOU GAINED 3.402823E+38 HP!"},
  };
}

struct HugeNumbers : testing_support::CombatFixture, ::testing::TestWithParam<HugeCase> {
  HugeNumbers() {
    game.enemy = testing_support::sampleEnemy();
    draws->setThen(drawForRoll(1, 50));  // the finds and the enemy's answer
    combat::drawFrame(game);
    combat::drawPanels(game);
  }
};

TEST_P(HugeNumbers, AreHeldAtTheLargestNumberShownAsSuchAndHandedOffReadably) {
  const HugeCase& c = GetParam();
  c.arrange(game.character);
  keys.pushKeys(c.keys);
  testing_support::KeyWaits waits(keys);
  c.run(game);
  c.check(game);
  bool lineShown = c.shown.empty();
  for (const console::Screen& screen : waits.screens) {
    const std::string text = testing_support::dump(screen);
    EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    for (int row = combat::kMessageFirstRow; row <= combat::kMessageLastRow; ++row) {
      lineShown = lineShown || testing_support::boxText(screen, row) == c.shown;
    }
  }
  EXPECT_TRUE(lineShown) << c.shown;

  combat::handOffAndEnd(game, combat::kStepQuit);
  combat::Character back;
  combat::HandOff texts;
  ASSERT_NO_THROW(combat::readCharacterFile(files.read(combat::kCharacterFile), back, texts));
  EXPECT_EQ(combat::characterFileContent(back, texts), files.read(combat::kCharacterFile));
}

INSTANTIATE_TEST_SUITE_P(Steps, HugeNumbers, ::testing::ValuesIn(hugeCases()), testing_support::ByWhat());

}  // namespace
