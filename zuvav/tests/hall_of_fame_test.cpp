// The hall of fame: its file written and read back, a damaged file read as
// far as it can be, the order best first, the table, and the records the
// launcher adds when a character dies.
#include <gtest/gtest.h>

#include <cerrno>

#include "combat/handoff_files.h"
#include "framed_row.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/hall_of_fame.h"

namespace {

using zuvav::Record;
using zuvav_testing::combatEnding;
using zuvav_testing::LauncherFixture;

const Record kArwen = {"ARWEN", "WARRIOR", 3, 4500, 12000, "2026-12-24", "KILLED"};
const Record kBob = {"BOB, THE BOLD", "ROGUE", 1, 300, 25, "2026-12-25", "RETIRED"};

TEST(HallOfFameFile, RecordsAreAddedBehindAndReadBackAsWritten) {
  LauncherFixture f;
  zuvav::addRecord(f.files, kArwen);
  zuvav::addRecord(f.files, kBob);
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile),
            "\"ARWEN\",\"WARRIOR\",3,4500,12000,\"2026-12-24\",\"KILLED\"\r\n"
            "\"BOB, THE BOLD\",\"ROGUE\",1,300,25,\"2026-12-25\",\"RETIRED\"\r\n");
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_EQ(hall.records, (std::vector<Record>{kArwen, kBob}));
  EXPECT_EQ(hall.damagedLines, 0);
}

TEST(HallOfFameFile, ADamagedFileIsReadAsFarAsItCanBeAndKeptWhole) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Record> read;
    int damaged;
  };
  const std::string arwen = zuvav::recordLine(kArwen);
  const std::string bob = zuvav::recordLine(kBob);
  const Case cases[] = {
      {"a line cut short", arwen + "\"BOB\",\"ROGUE\",1\r\n" + bob, {kArwen, kBob}, 1},
      {"junk between records", arwen + "\x01\x02garbage\r\n" + bob, {kArwen, kBob}, 1},
      {"a number that is no number", "\"X\",\"ROGUE\",ONE,1,1,\"D\",\"KILLED\"\r\n" + bob, {kBob}, 1},
      {"no line end at the end", arwen + bob.substr(0, bob.size() - 2), {kArwen, kBob}, 0},
      {"lone line feeds and blank lines", "\n" + arwen.substr(0, arwen.size() - 2) + "\n\n   \n", {kArwen}, 0},
      {"nothing readable", "\xff\xfe\r\n", {}, 1},
      {"empty", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zuvav::HallOfFame hall = zuvav::readHallOfFame(c.content);
    EXPECT_EQ(hall.records, c.read);
    EXPECT_EQ(hall.damagedLines, c.damaged);

    // A new record goes behind the damaged file, which stays as it was.
    LauncherFixture f;
    f.folder.write(zuvav::kScoresFile, c.content);
    const Record carol = {"CAROL", "SORCERER", 2, 1000, 0, "2026-12-26", "KILLED"};
    zuvav::addRecord(f.files, carol);
    const std::string after = f.folder.read(zuvav::kScoresFile);
    EXPECT_EQ(after.substr(0, c.content.size()), c.content);
    std::vector<Record> expected = c.read;
    expected.push_back(carol);
    EXPECT_EQ(zuvav::readHallOfFame(after).records, expected);
  }
}

TEST(HallOfFameFile, AFileThatCannotBeReadIsToldAndNotReplaced) {
  LauncherFixture f;
  f.folder.write(zuvav::kScoresFile, std::string(console::FileStore::kMaxFileSize + 1, 'x'));
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_TRUE(hall.records.empty());
  EXPECT_NE(hall.problem.find("SCORES.DAT"), std::string::npos) << hall.problem;
  EXPECT_THROW(zuvav::addRecord(f.files, kArwen), console::FatalError);
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile).size(), console::FileStore::kMaxFileSize + 1);
}

TEST(HallOfFame, IsOrderedBestFirst) {
  const Record low = {"LOW", "ROGUE", 5, 100, 0, "2026-01-01", "KILLED"};
  const Record rich = {"RICH", "ROGUE", 5, 100, 900, "2026-01-02", "KILLED"};
  const Record higher = {"HIGHER", "ROGUE", 6, 100, 0, "2026-01-03", "KILLED"};
  const Record best = {"BEST", "ROGUE", 1, 5000, 0, "2026-01-04", "KILLED"};
  const Record lowAgain = {"LOW AGAIN", "ROGUE", 5, 100, 0, "2026-01-05", "KILLED"};
  // Experience first, then the level, then gold; the older first among equals.
  EXPECT_EQ(zuvav::bestFirst({low, rich, higher, best, lowAgain}),
            (std::vector<Record>{best, higher, rich, low, lowAgain}));
}

TEST(HallOfFame, ScoresReportIsATableBestFirstAndSaysWhatCouldNotBeRead) {
  zuvav::HallOfFame hall;
  hall.records = {kBob, kArwen};
  hall.damagedLines = 2;
  EXPECT_EQ(zuvav::scoresReport(hall),
            "  # NAME                 CLASS       LEVEL    EXP.    GOLD DATE       FATE\n"
            "  1 ARWEN                WARRIOR         3    4500   12000 2026-12-24 KILLED\n"
            "  2 BOB, THE BOLD        ROGUE           1     300      25 2026-12-25 RETIRED\n"
            "2 damaged line(s) of SCORES.DAT could not be read and are left as they are.\n");
  EXPECT_EQ(zuvav::scoresReport({}), "No character has entered the hall of fame yet.\n");
}

TEST(HallOfFame, ADeathInCombatAddsItsRecord) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *combat::findClass("3")));
  f.runner.combatRuns = {combatEnding("DEAD", [](combat::Character& c) {
    c.hp = -12;
    c.experience = 777;
    c.gold = 4242;
  })};
  f.run("\rq", zuvav::Stage::Start);
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_EQ(hall.records, (std::vector<Record>{{"ARWEN", "NECROMANCER", 1, 777, 4242, "2026-12-24", "KILLED"}}));
}

TEST(HallOfFame, AFailedWriteIsShownAndTheGameGoesOn) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *combat::findClass("1")));
  f.folder.write(zuvav::kScoresFile, zuvav::recordLine(kBob));
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kScoresFile ? ENOSPC : 0; });
  f.runner.combatRuns = {combatEnding("DEAD", [](combat::Character& c) { c.hp = 0; }), combatEnding("QUIT")};
  std::string failure;
  f.screen.onKeyWait([&](const console::Screen&) {
    if (failure.empty() && f.shows("A FILE COULD NOT BE WRITTEN")) failure = f.dump();
  });
  // Continue, die, the failure and a key, then a new character from the menu.
  EXPECT_EQ(f.run("\r NBOB\r4", zuvav::Stage::Start), 0);
  EXPECT_NE(failure.find("THE HALL OF FAME COULD NOT BE WRITTEN."), std::string::npos) << failure;
  EXPECT_NE(failure.find("Disk full: SCORES.DAT"), std::string::npos) << failure;
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile), zuvav::recordLine(kBob)) << "the old file stays whole";
  EXPECT_EQ(f.runner.combatCalls(), 2u) << "the game went on";
}

TEST(HallOfFameScreen, ShowsTheTableAndTheDamagedLines) {
  LauncherFixture f;
  f.folder.write(zuvav::kScoresFile, zuvav::recordLine(kBob) + "junk\r\n" + zuvav::recordLine(kArwen));
  f.run("F", zuvav::Stage::Start);
  EXPECT_EQ(f.row(5), zuvav_testing::framed("    # NAME                 CLASS       LEVEL    EXP.    GOLD DATE")) << f.dump();
  EXPECT_EQ(f.row(6), zuvav_testing::framed("    1 ARWEN                WARRIOR         3    4500   12000 2026-12-24"));
  EXPECT_EQ(f.row(7), zuvav_testing::framed("    2 BOB, THE BOLD        ROGUE           1     300      25 2026-12-25"));
  EXPECT_EQ(f.row(20), zuvav_testing::framed("  1 DAMAGED LINE(S) OF SCORES.DAT COULD NOT BE READ."));
}

}  // namespace
