// The launcher with the real combat program, run in the test's process:
// the character goes to combat and back through the town.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/game_loop.h"
#include "combat/start_up.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "tests/support/scripted_draws.h"
#include "zuvav/character_creation.h"
#include "zuvav/tests/launcher_fixture.h"

namespace {

using zuvav_testing::FakeRunner;
using zuvav_testing::LauncherFixture;

game::Character warrior(std::string name = "ARWEN") {
  return zuvav::newCharacter(name, *game::findClass("1"));
}

// The real combat program, run in the test's process on its own keys; its
// encounters never bring an enemy.
zuvav_testing::CombatPart realCombat(std::string keys) {
  return [keys](const console::FileStore& files) {
    console::Headless combatKeys(keys);
    console::Console screen(combatKeys);
    screen.setRandomSource(std::make_unique<testing_support::ScriptedDraws>(
        std::vector<double>{}, testing_support::drawForRoll(30, 40)));
    combat::Game game(screen, files);
    return FakeRunner::ended(combat::runCombat(game, console::launch::kCombatToken));
  };
}

TEST(Launcher, HandsTheCharacterToTheRealCombatAndBackThroughTheTown) {
  LauncherFixture f;
  game::Character c = warrior();
  c.hp = 10;
  f.placeCharacter(c);
  // NO BATTLE, any key, T enters the town, any key; then NO BATTLE, any key, Q.
  f.runner.combatRuns = {realCombat(" T "), realCombat(" Q")};
  EXPECT_EQ(f.run("\rRL"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  game::Character expected = c;
  expected.hp = c.maxHp;
  EXPECT_EQ(f.characterIn(), expected);
  EXPECT_EQ(f.folder.read(game::kOptionsFile), "\"QUIT\"\r\n");
  EXPECT_FALSE(f.folder.has(game::kGameDataFile));
  EXPECT_EQ(f.files.identity(zuvav::kKeptCharacterFile), f.files.identity(game::kCharacterFile));
}

}  // namespace
