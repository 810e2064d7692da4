// The rules of a fight that the launcher teaches (the help's page "IN A
// FIGHT" and the screen before a new character's first fight) against the
// real combat: each rule played through the launcher, and every message the
// rules quote shown by combat itself.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "combat/game_loop.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "tests/support/scripted_draws.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "zuvav/how_to_play.h"
#include "zuvav/tests/launcher_fixture.h"

namespace {

using zuvav_testing::FakeRunner;
using zuvav_testing::LauncherFixture;

// Every draw of a fight is the same. At level 1 the encounter roll is
// floor(draw x 40 + 1), an escape succeeds on floor(draw x 3 + 1) = 1, a find
// on floor(draw x 50 + 1) of 1 or 2.
constexpr double kNoBattle = 0.8;          // roll 33: nobody
constexpr double kEnemyThatStays = 0.4;    // roll 17, a PICK POCKET; escapes fail; blows hit
constexpr double kEnemyThatLeaves = 0.01;  // roll 1, an APPRENTICE MAGE; both finds come

// What one run of the real combat showed and what it left of its keys.
struct Seen {
  std::string screens;  // every screen at a key wait, one after the other
  std::size_t keysLeft = 0;
};

zuvav_testing::CombatPart realCombat(std::string keys, double draw, std::shared_ptr<Seen> seen) {
  return [keys, draw, seen](const console::FileStore& files) {
    console::Headless combatKeys(keys);
    console::Console screen(combatKeys);
    screen.setRandomSource(std::make_unique<testing_support::ScriptedDraws>(std::vector<double>{}, draw));
    combatKeys.onKeyWait([&](const console::Screen& s) { seen->screens += testing_support::dump(s); });
    combat::Game game(screen, files);
    const int status = combat::runCombat(game, console::launch::kCombatToken);
    seen->keysLeft = combatKeys.keysLeft();
    return FakeRunner::ended(status);
  };
}

game::Character strongCharacter(std::string_view classCode) {
  game::Character c = zuvav::newCharacter("ARWEN", *game::findClass(classCode));
  c.maxAttack = 900000000;  // every blow kills
  return c;
}

struct Rule {
  const char* what;
  std::string_view classCode;
  double draw;
  std::string keys;  // combat's
  std::string_view step;
  bool struck;  // the enemy's blow took HP
  const char* shown = "";
};

const Rule kRules[] = {
    {"PRESS ANY KEY takes an S and a Q; after NO BATTLE Enter brings the next encounter and T the town",
     "1", kNoBattle, "S\rQT ", game::kStepTown, false, "ENTERING TOWN"},
    {"with an enemy, T answers NOT IN COMBAT and the fight goes on without a blow", "1", kEnemyThatStays, " T Q",
     game::kStepQuit, false, "NOT IN COMBAT"},
    {"Esc leaves at once, in the middle of a fight", "1", kEnemyThatStays, " \x1b", game::kStepQuit, false},
    {"R may fail, and the enemy then strikes", "1", kEnemyThatStays, " R Q", game::kStepQuit, true,
     "YOU DID NOT ESCAPE!"},
    {"Esc closes the stats and the spells; one Esc more leaves", "2", kEnemyThatStays, " V\x1b" "C\x1b\x1b",
     game::kStepQuit, false, "CHOOSE SPELL"},
    {"the weapon's question waits for Y or N: a q there quits nothing", "1", kEnemyThatLeaves, " F xqn  Q",
     game::kStepQuit, false, "(Y/N)"},
};

TEST(FightRules, HoldInTheRealCombat) {
  for (const Rule& rule : kRules) {
    SCOPED_TRACE(rule.what);
    LauncherFixture f;
    const game::Character before = strongCharacter(rule.classCode);
    f.placeCharacter(before);
    auto seen = std::make_shared<Seen>();
    f.runner.combatRuns = {realCombat(rule.keys, rule.draw, seen)};
    EXPECT_EQ(f.run("\r", zuvav::stages::Start{}), 0);
    ASSERT_EQ(f.runner.combatCalls(), 1u);
    EXPECT_EQ(seen->keysLeft, 0u) << "a key the rules say is taken was not";
    EXPECT_EQ(game::readOptions(f.folder.read(game::kOptionsFile)), rule.step);
    const game::Character after = f.characterIn();
    EXPECT_EQ(after.hp < before.hp, rule.struck) << after.hp;
    EXPECT_EQ(after.weaponName, before.weaponName) << "no weapon was taken";
    EXPECT_FALSE(f.folder.has(game::kSaveFile)) << "an S at PRESS ANY KEY saves nothing";
    EXPECT_NE(seen->screens.find(rule.shown), std::string::npos) << seen->screens;
  }
}

// The messages the rules quote are combat's own words.
TEST(FightRules, QuoteWhatCombatShows) {
  std::string shownByCombat;
  for (const Rule& rule : kRules) {
    LauncherFixture f;
    f.placeCharacter(strongCharacter(rule.classCode));
    auto seen = std::make_shared<Seen>();
    f.runner.combatRuns = {realCombat(rule.keys, rule.draw, seen)};
    f.run("\r", zuvav::stages::Start{});
    shownByCombat += seen->screens;
  }
  std::set<std::string> quoted;
  const std::regex quote("\"([^\"]+)\"");
  for (const std::string& line : zuvav::fightRuleLines()) {
    for (std::sregex_iterator m(line.begin(), line.end(), quote), end; m != end; ++m) quoted.insert((*m)[1]);
  }
  EXPECT_EQ(quoted, (std::set<std::string>{"PRESS ANY KEY", "NO BATTLE", "NOT IN COMBAT", "(Y/N)"}));
  for (const std::string& text : quoted) EXPECT_NE(shownByCombat.find(text), std::string::npos) << text;
}

}  // namespace
