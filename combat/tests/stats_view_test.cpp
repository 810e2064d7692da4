// The stats view on the screen model: its five pages cell by cell, the
// number forms behind each label, Esc ending early, and a view that costs
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/handoff_files.h"
#include "combat/stats_view.h"
#include "combat_fixture.h"
#include "message_box_check.h"

namespace {

using combat::Step;
using testing_support::BoxLine;
using testing_support::expectBox;
using testing_support::expectEmptyBox;

// A caster after DEATH: SP below zero. HP 120 of 150.
struct StatsFixture : testing_support::CombatFixture {
  StatsFixture() {
    combat::Character& c = game.character;
    c.hp = 120;
    c.maxHp = 150;
    c.sp = -30000;
    c.maxSp = 50000;
    game.enemy = testing_support::sampleEnemy();
    combat::drawFrame(game);
    combat::drawPanels(game);
  }
  testing_support::KeyWaits waits{keys};
};

// The page as the player sees it, around its two lines.
std::vector<BoxLine> statsPage(const std::string& first, const std::string& second) {
  return {{16, 14, "    CHARACTER STATS"}, {18, 12, first}, {19, 12, second}, {21, 15, "PRESS ANY KEY"}};
}

const std::vector<std::vector<BoxLine>> kPages = {
    statsPage("WEAPON = LONG SWORD", "WEAPON ATTACK = 12 "),
    statsPage("HP =  120 / 150 ", "SP = -30000 / 50000 "),
    statsPage("STRENGTH = 10 ", "INTELLIGENCE = 8 "),
    statsPage("AGILITY = 9 ", "LUCK = 7 "),
    statsPage("GOLD = 100 ", "MAX. ATTACK = 340 "),
};

struct StatsPages : StatsFixture, ::testing::TestWithParam<bool> {};

// With or without an enemy: five pages, one key each, and nothing changes.
TEST_P(StatsPages, ShowsFivePagesInOrderAndChangesNothing) {
  if (!GetParam()) combat::clearEnemy(game.enemy);
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;
  const std::string panelsBefore = testing_support::dump(screen());
  keys.pushKeys("x1 \rq");

  EXPECT_EQ(combat::viewStats(game), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), kPages.size());
  for (std::size_t page = 0; page < kPages.size(); ++page) {
    expectBox(waits.screens[page], kPages[page], "page " + std::to_string(page + 1));
  }
  expectEmptyBox(screen(), "after the last page");
  EXPECT_EQ(game.anyKey, 'q');
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  EXPECT_EQ(testing_support::dump(screen()), panelsBefore);  // the box was empty before, too
  EXPECT_EQ(draws->taken(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EnemyPresentOrNot, StatsPages, ::testing::Bool());

struct EscOnPage : StatsFixture, ::testing::TestWithParam<int> {};

// Esc on a page ends the view there; the key after it is left for the
// command loop.
TEST_P(EscOnPage, EndsTheViewWithAnEmptyBox) {
  const int page = GetParam();
  keys.pushKeys(std::string(static_cast<std::size_t>(page - 1), 'x'));
  keys.pushKey(console::kEsc);
  keys.pushKeys("F");

  EXPECT_EQ(combat::viewStats(game), Step::CommandLoop);

  EXPECT_EQ(waits.screens.size(), static_cast<std::size_t>(page));
  expectBox(waits.screens.back(), kPages[static_cast<std::size_t>(page - 1)], "the last page shown");
  expectEmptyBox(screen(), "after Esc");
  EXPECT_EQ(keys.keysLeft(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, EscOnPage, ::testing::Range(1, 6));

struct StatsView : StatsFixture, ::testing::Test {};

// The separator stands directly behind the current value's trailing blank,
// whatever it is; a longer weapon name is printed unchanged.
TEST_F(StatsView, SeparatorAndWeaponNameArePrintedAsTheyAre) {
  game.handOff.separatorText = " OF ";
  game.character.weaponName = "AXE, OLD";
  game.character.sp = 0;
  keys.pushKeys("xx" + std::string(1, console::kEsc));
  combat::viewStats(game);
  ASSERT_EQ(waits.screens.size(), 3u);
  EXPECT_EQ(testing_support::boxText(waits.screens[0], 18), "WEAPON = AXE, OLD");
  EXPECT_EQ(testing_support::boxText(waits.screens[1], 18), "HP =  120  OF  150");
  EXPECT_EQ(testing_support::boxText(waits.screens[1], 19), "SP =  0  OF  50000");
}

}  // namespace
