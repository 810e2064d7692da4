// Leaving combat on the screen model: the escape odds and both outcomes,
// the town refused and entered, quitting, saving, and a save or a hand-off
// that the disk refuses.
#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <filesystem>
#include <string>

#include "combat/combat_screen.h"
#include "combat/handoff_files.h"
#include "combat/leaving_combat.h"
#include "combat_fixture.h"
#include "console/files.h"
#include "console/text.h"
#include "message_box_check.h"

namespace {

using combat::Step;
using testing_support::drawForRoll;
using testing_support::expectBox;
using testing_support::expectEmptyBox;
using testing_support::kLargestDraw;

// A fight on the full combat screen.
struct LeavingFixture : testing_support::CombatFixture {
  // The base class is complete by now, so game can be used. The frame and panels are drawn first
  // because the tests also check what stays on the screen around the message box.
  LeavingFixture() {
    game.enemy = testing_support::sampleEnemy();
    combat::drawFrame(game);
    combat::drawPanels(game);
  }

  std::string optionsFile() const { return folder.read(combat::kOptionsFile); }
  std::string characterFile() const { return folder.read(combat::kCharacterFile); }
  // Built from the game at the moment of the call, so call it after the step under test.
  std::string expectedCharacterFile() const { return combat::characterFileContent(game.character, game.handOff); }

  // Keeps a copy of the screen at each key wait, so a test can check a notice that is gone by the
  // time the step returns. It needs keys, which the base class has already constructed.
  testing_support::KeyWaits waits{keys};
};

// LeavingFixture does not derive from ::testing::Test itself, so that the parameterized fixtures
// can combine it with TestWithParam, which brings its own Test base.
struct Leaving : LeavingFixture, ::testing::Test {};

// --- Running away ---

TEST_F(Leaving, RunningWithNoOneHereLeavesTheNoticeStanding) {
  combat::clearEnemy(game.enemy);
  keys.pushKeys("x");
  EXPECT_EQ(combat::runAway(game), Step::CommandLoop);
  ASSERT_EQ(waits.screens.size(), 1u);
  const std::vector<testing_support::BoxLine> notice = {{16, 12, "THERE'S NO ONE HERE!"}, {18, 15, "PRESS ANY KEY"}};
  expectBox(waits.screens[0], notice, "at the key");
  // This notice stays after the key, unlike those of the escape and the town, which leave the box
  // empty.
  expectBox(screen(), notice, "after the key");
  EXPECT_EQ(draws->taken(), 0u);
}

// Parameters print as their names, so that test names stay short and stable.
template <typename Case>
  requires requires(const Case& c) { c.name; }
// GoogleTest finds this by argument-dependent lookup, so it has to share the namespace of the
// parameter types. The constraint limits it to types with a name member.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

struct OddsCase {
  float characterLevel;
  float enemyLevel;
  const char* enemyClass;
  // The expected top of the escape roll. Only a roll of 1 escapes, so a divisor of 8 means one
  // chance in eight.
  float divisor;
};

// For ordinary classes each level counts as up to 20 or above it. A character up to 20 gets 3
// against an enemy up to 20 and 8 against a higher one; a character above 20 gets 2 and 5. MASTER
// gives 15 and PROGRAMMER 35 at the levels tried, and "MASTER MAGE" gets the ordinary 3, so the
// full class name has to match.
struct EscapeOdds : LeavingFixture, ::testing::TestWithParam<OddsCase> {};

// The largest draw gives the top of the roll's range, which is the divisor:
// the escape fails and the enemy answers.
TEST_P(EscapeOdds, RollRunsFromOneToTheDivisor) {
  const OddsCase& p = GetParam();
  game.character.level = p.characterLevel;
  game.enemy.level = p.enemyLevel;
  game.enemy.className = p.enemyClass;
  // Draws are used in the order pushed: the escape roll first, then the enemy's blow.
  draws->push(kLargestDraw);
  draws->push(drawForRoll(1, 20));  // the enemy's blow misses

  keys.pushKeys("x");
  EXPECT_EQ(combat::runAway(game), Step::CommandLoop);

  EXPECT_EQ(game.rolls.escapeDivisor, p.divisor);
  EXPECT_EQ(game.rolls.escapeRoll, p.divisor);
}

// A level of exactly 20 counts with the levels below it.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndMasters, EscapeOdds,
    ::testing::Values(OddsCase{10, 15, "BRUTE", 3}, OddsCase{10, 25, "BRUTE", 8}, OddsCase{25, 10, "BRUTE", 2},
                      OddsCase{25, 25, "BRUTE", 5}, OddsCase{20, 20, "BRUTE", 3}, OddsCase{20, 21, "BRUTE", 8},
                      OddsCase{21, 20, "BRUTE", 2}, OddsCase{21, 21, "BRUTE", 5}, OddsCase{10, 15, "MASTER", 15},
                      OddsCase{30, 10, "MASTER", 15}, OddsCase{1, 1, "PROGRAMMER", 35},
                      OddsCase{40, 40, "PROGRAMMER", 35}, OddsCase{10, 15, "MASTER MAGE", 3}));

TEST_F(Leaving, EscapeOnARollOfOneStartsANewEncounterWithoutABlow) {
  game.character.level = 10;
  draws->push(drawForRoll(1, 3));
  keys.pushKeys("x");

  EXPECT_EQ(combat::runAway(game), Step::EncounterStart);

  EXPECT_EQ(game.rolls.escapeRoll, 1);
  ASSERT_EQ(waits.screens.size(), 1u);
  expectBox(waits.screens[0], {{16, 12, "YOU ESCAPED THE FIGHT!"}, {18, 15, "PRESS ANY KEY"}});
  expectEmptyBox(screen(), "after the key");
  // The enemy is gone; its panel waits for the next encounter to redraw it.
  EXPECT_FALSE(game.enemy.present());
  EXPECT_EQ(game.enemy.weaponName, std::string(19, ' '));
  EXPECT_EQ(screen().text(2, 52, 61), "CAVE TROLL");
  EXPECT_EQ(game.character.hp, testing_support::sampleCharacter().hp);
  // Unchanged hit points alone could also mean a blow that missed; the single draw shows that the
  // enemy never rolled.
  EXPECT_EQ(draws->taken(), 1u);
}

TEST_F(Leaving, FailedEscapeIsAnsweredByTheEnemy) {
  game.character.level = 10;
  draws->push(drawForRoll(2, 3));
  // A roll of 7 takes 7 hit points, so the sample character goes from 100 to 93.
  draws->push(drawForRoll(7, 20));
  keys.pushKeys("x");

  EXPECT_EQ(combat::runAway(game), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), 1u);
  expectBox(waits.screens[0], {{16, 12, "YOU DID NOT ESCAPE!"}, {18, 15, "PRESS ANY KEY"}});
  expectBox(screen(), {{18, 12, "ENEMY HIT FOR 7"}}, "after the key");
  EXPECT_TRUE(game.enemy.present());
  EXPECT_EQ(game.character.hp, 93);
}

TEST_F(Leaving, FailedEscapeCanEndInTheDefeat) {
  // The blow of 7 brings the hit points to exactly 0, which already counts as killed.
  game.character.hp = 7;
  draws->push(drawForRoll(3, 3));
  draws->push(drawForRoll(7, 20));
  keys.pushKeys("x");
  EXPECT_EQ(combat::runAway(game), Step::CharacterKilled);
}

// --- The town ---

TEST_F(Leaving, TownIsRefusedDuringAFight) {
  const combat::Character before = game.character;
  keys.pushKeys("x");

  EXPECT_EQ(combat::enterTown(game), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), 1u);
  expectBox(waits.screens[0], {{16, 12, "NOT IN COMBAT"}, {18, 15, "PRESS ANY KEY"}});
  expectEmptyBox(screen(), "after the key");
  EXPECT_EQ(game.character, before);
  EXPECT_TRUE(game.enemy.present());
  // The refusal has to come before any hand-off, so neither file may exist.
  EXPECT_FALSE(folder.has(combat::kOptionsFile));
  EXPECT_FALSE(folder.has(combat::kCharacterFile));
  EXPECT_EQ(draws->taken(), 0u);
}

TEST_F(Leaving, TownWithNoEnemyHandsOffAndEnds) {
  combat::clearEnemy(game.enemy);
  // A value other than the sample's 100 shows that the file holds the character as it is now.
  game.character.hp = 42;
  keys.pushKeys("x");

  EXPECT_EQ(combat::enterTown(game), Step::End);

  ASSERT_EQ(waits.screens.size(), 1u);
  expectBox(waits.screens[0], {{16, 12, "ENTERING TOWN"}, {18, 15, "PRESS ANY KEY"}});
  expectEmptyBox(screen(), "after the key");
  EXPECT_EQ(optionsFile(), "\"TOWN\"\r\n");
  EXPECT_EQ(characterFile(), expectedCharacterFile());
}

// --- Quitting ---

struct Quitting : LeavingFixture, ::testing::TestWithParam<bool> {};

TEST_P(Quitting, HandsOffAtOnceWithOrWithoutAnEnemy) {
  // The parameter tells whether the enemy stays.
  if (!GetParam()) combat::clearEnemy(game.enemy);
  const console::Screen before = screen();

  EXPECT_EQ(combat::quitGame(game), Step::End);

  EXPECT_EQ(optionsFile(), "\"QUIT\"\r\n");
  EXPECT_EQ(characterFile(), expectedCharacterFile());
  EXPECT_EQ(keys.keysRead(), 0u);
  // With no key read and the revision unchanged, quitting shows no notice and asks for no
  // confirmation.
  EXPECT_EQ(screen().revision(), before.revision());
}

INSTANTIATE_TEST_SUITE_P(EnemyPresentOrNot, Quitting, ::testing::Bool());

// The launcher's step cannot be written: the character is written all the
// same before the failure ends the program.
TEST_F(Leaving, HandOffKeepsTheCharacterWhenOptionsCannotBeWritten) {
  files.setWriteFault([](std::string_view name) { return name == combat::kOptionsFile ? ENOSPC : 0; });
  try {
    combat::quitGame(game);
    // FAIL returns from the test and throws nothing here, so the handler below cannot swallow it.
    FAIL() << "the hand-off reported success";
  } catch (const console::FatalError& error) {
    EXPECT_EQ(error.reason, "Disk full");
    EXPECT_EQ(error.file, "OPTIONS.DAT");
  }
  EXPECT_FALSE(folder.has(combat::kOptionsFile));
  EXPECT_EQ(characterFile(), expectedCharacterFile());
}

TEST_F(Leaving, HandOffFailsLoudlyWhenTheCharacterCannotBeWritten) {
  files.setWriteFault([](std::string_view name) { return name == combat::kCharacterFile ? ENOSPC : 0; });
  EXPECT_THROW(combat::quitGame(game), console::FatalError);
  // The options file is written first, so it is already in the folder when the character write
  // fails.
  EXPECT_EQ(optionsFile(), "\"QUIT\"\r\n");
  EXPECT_FALSE(folder.has(combat::kCharacterFile));
}

// --- Saving ---

// The sample character raised by the addends: level +17, gold +1999, HP and
// its maximum +277, SP and its maximum +313, each attribute +41.
constexpr const char* kSampleSave =
    "\"ARWEN\"\r\n"
    "\"WARRIOR\",18\r\n"
    "0,2099\r\n"
    "377,527\r\n"
    "313,313\r\n"
    "51,49,50,48\r\n"
    "\"LONG SWORD\",12,340\r\n"
    "\"1\"\r\n";

TEST_F(Leaving, SaveWritesEightLinesAndChangesNothing) {
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;
  const combat::HandOff handOffBefore = game.handOff;
  const console::Screen screenBefore = screen();

  EXPECT_EQ(combat::saveGame(game), Step::CommandLoop);

  EXPECT_EQ(folder.read(combat::kSaveFile), kSampleSave);
  // Reading the save takes the addends off again, so it must give exactly the character in play.
  EXPECT_EQ(combat::readSaveFile(folder.read(combat::kSaveFile)), before);
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  EXPECT_EQ(game.handOff, handOffBefore);
  EXPECT_EQ(screen().revision(), screenBefore.revision());
  EXPECT_EQ(keys.keysRead(), 0u);
  EXPECT_EQ(draws->taken(), 0u);
  EXPECT_FALSE(folder.has(combat::kOptionsFile));
}

TEST_F(Leaving, EachSaveReplacesTheLastOne) {
  combat::saveGame(game);
  game.character.gold = 5000;
  combat::saveGame(game);
  // The file holds 6999, which is 5000 plus the addend of 1999; the first save would give 100
  // here.
  EXPECT_EQ(combat::readSaveFile(folder.read(combat::kSaveFile)).gold, 5000);
}

struct FaultCase {
  // Also used as part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // The errno value that the failing write reports.
  int error;
  std::string shown;  // empty: a reason too long for the box, cut to its 28 cells
};

struct FailedSave : LeavingFixture, ::testing::TestWithParam<FaultCase> {};

// The player learns why, the old save stays whole, and the game goes on
// with every value as it was.
TEST_P(FailedSave, TellsThePlayerKeepsTheOldSaveAndGoesOn) {
  const FaultCase& p = GetParam();
  std::string shown = p.shown;
  if (shown.empty()) {
    // The wording of this reason comes from errorReason, so the expected text is derived from it.
    // The length check makes sure that this case really exercises the cut.
    const std::string reason = console::upperCase(console::errorReason(p.error));
    ASSERT_GT(reason.size(), 28u);
    shown = reason.substr(0, 28);
  }
  // This save runs before the fault is set and supplies the old file that has to survive.
  combat::saveGame(game);
  const std::string oldSave = folder.read(combat::kSaveFile);
  // With gold at 777 a new save would hold 2776 in place of 2099, so an overwritten file could not
  // pass for the old one.
  game.character.gold = 777;
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;
  files.setWriteFault([error = p.error](std::string_view name) { return name == combat::kSaveFile ? error : 0; });
  keys.pushKeys("x");

  EXPECT_EQ(combat::saveGame(game), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), 1u);
  // The reason takes a row of its own, which moves the key prompt from row 18 to row 19.
  expectBox(waits.screens[0], {{16, 12, "SAVE FAILED!"}, {17, 12, shown}, {19, 15, "PRESS ANY KEY"}});
  expectEmptyBox(screen(), "after the key");
  // The notice must leave the drawing colour at 15 for whatever is printed next.
  EXPECT_EQ(screen().color(), 15);
  EXPECT_EQ(folder.read(combat::kSaveFile), oldSave);
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  // The one key pushed answers the notice, and none is left over to act as a command.
  EXPECT_EQ(keys.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(DiskErrors, FailedSave,
                         ::testing::Values(FaultCase{"DiskFull", ENOSPC, "DISK FULL"},
                                           FaultCase{"ReadOnly", EROFS, "DISK IS READ-ONLY"},
                                           FaultCase{"NoPermission", EACCES, "PERMISSION DENIED"},
                                           FaultCase{"LongReasonIsCutToTheBox", EOVERFLOW, ""}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Not a fault of our making: the save's name is taken by a folder.
TEST_F(Leaving, SaveOverAFolderFailsWithoutEndingTheGame) {
  // No write fault is set here: the error comes from the real folder that stands where the save
  // should go.
  std::filesystem::create_directory(folder.path() / std::string(combat::kSaveFile));
  keys.pushKeys("x");
  EXPECT_EQ(combat::saveGame(game), Step::CommandLoop);
  ASSERT_EQ(waits.screens.size(), 1u);
  EXPECT_EQ(testing_support::boxText(waits.screens[0], 16), "SAVE FAILED!");
  EXPECT_EQ(testing_support::boxText(waits.screens[0], 17), "NOT A FILE");
  // The failed save must not remove or replace what holds its name.
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / std::string(combat::kSaveFile)));
}

}  // namespace
