// Retiring in glory through the launcher: a victor enters the hall of fame
// once, leaves the folder with its own saved game, and the start menu tells
// of its glory; when its files cannot all go, it does not retire at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "framed_row.h"
#include "game/handoff_files.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/hall_of_fame.h"

namespace {

using zuvav::Record;
using zuvav_testing::LauncherFixture;

// A character of the last rank, waiting in the town.
game::Character keeper(std::string name = "ARWEN") {
  game::Character c = zuvav::newCharacter(name, *game::findClass("1"));
  c.level = 20;
  c.experience = 300000;
  c.gold = 777;
  return c;
}

void waitInTown(const LauncherFixture& f, const game::Character& c) {
  f.placeCharacter(c);
  f.placeCharacter(c, zuvav::kKeptCharacterFile);
  f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
}

int gloryRecordsOf(const LauncherFixture& f, std::string_view name) {
  int n = 0;
  for (const Record& r : zuvav::loadHallOfFame(f.files).records) n += r.name == name && r.fate == "RETIRED AS KEEPER";
  return n;
}

TEST(RetiringInGlory, TheVictorsOwnSavedGameGoesWithItSoThatItRetiresOnce) {
  struct Case {
    const char* what;
    game::Character saved;
    bool saveStays;
  };
  game::Character earlier = keeper();
  earlier.level = 18;  // saved on the way
  game::Character otherClass = keeper();
  otherClass.classCode = "2";
  otherClass.className = "SORCERER";
  const Case cases[] = {
      {"a save of the victor", earlier, false},
      {"a save of another name", keeper("BOROMIR"), true},
      {"a save of the same name in another class", otherClass, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    waitInTown(f, keeper());
    const std::string save = game::saveFileContent(c.saved);
    f.folder.write(game::kSaveFile, save);
    // Continue into the town, retire, yes; quit from the start menu.
    EXPECT_EQ(f.run("\rGYq", zuvav::stages::Start{}), 0);
    EXPECT_EQ(f.folder.has(game::kSaveFile), c.saveStays);
    if (c.saveStays) {
      EXPECT_EQ(f.folder.read(game::kSaveFile), save) << "left as it was";
    }
    EXPECT_EQ(gloryRecordsOf(f, "ARWEN"), 1);
  }
}

TEST(RetiringInGlory, TheStartMenuTellsOfTheVictoryAndNotOfAnEmptyGame) {
  LauncherFixture f;
  waitInTown(f, keeper());
  std::string menu;
  f.screen.onKeyWait([&](const console::Screen&) {
    if (f.shows("RETIRED AS KEEPER.")) menu = f.dump();
  });
  EXPECT_EQ(f.run("\rGYq", zuvav::stages::Start{}), 0);
  EXPECT_EQ(f.row(5), zuvav_testing::framed("  ARWEN THE WARRIOR, LEVEL 20, RETIRED AS KEEPER.")) << menu;
  EXPECT_EQ(f.row(6), zuvav_testing::framed("  THE HALL OF FAME HONOURS THE VICTOR; A NEW CHARACTER CAN BEGIN."));
  EXPECT_EQ(menu.find("THERE IS NO CHARACTER IN THIS GAME YET."), std::string::npos) << menu;
  EXPECT_EQ(menu.find("(C) CONTINUE"), std::string::npos) << menu;
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(RetiringInGlory, AVictorWhoseFilesCannotAllGoStaysInTheTownWithItsRecordTakenBack) {
  struct Case {
    const char* what;
    bool hallBefore;
  };
  const Case cases[] = {{"into an empty hall", false}, {"into a hall with records", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    waitInTown(f, keeper());
    const std::string hall = zuvav::recordLine({"BOB", "ROGUE", 3, 4000, 50, "2026-12-01", "KILLED", "ADEPT"});
    if (c.hallBefore) f.folder.write(zuvav::kScoresFile, hall);
    // The town's mark is a folder, which no removal takes away: the kept
    // copy and CHARACTR.BAK go before it fails.
    std::filesystem::remove(f.folder.path() / std::string(zuvav::kTownFile));
    std::filesystem::create_directories(f.folder.path() / std::string(zuvav::kTownFile) / "inside");
    std::string failure;
    f.screen.onKeyWait([&](const console::Screen&) {
      if (failure.empty() && f.shows("A FILE COULD NOT BE WRITTEN")) failure = f.dump();
    });
    // Continue into the town, retire, yes, a key on the failure, back in the
    // town: quit.
    EXPECT_EQ(f.run("\rGY q", zuvav::stages::Start{}), 0);
    EXPECT_NE(failure.find("THE CHARACTER'S FILES COULD NOT BE REMOVED: IT STAYS, NOT RETIRED."), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("TOWN.DAT"), std::string::npos) << "the failure names the file: " << failure;
    EXPECT_EQ(f.folder.has(zuvav::kScoresFile), c.hallBefore);
    if (c.hallBefore) {
      EXPECT_EQ(f.folder.read(zuvav::kScoresFile), hall) << "the record is taken back";
    }
    EXPECT_EQ(f.characterIn(), keeper()) << "written again";
    EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile), keeper());
    EXPECT_EQ(zuvav::examineFolder(f.files).found, zuvav::Found::Character);
  }
}

}  // namespace
