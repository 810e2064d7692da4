// The launcher's road on the screen model: what it finds in the game folder,
// the files it writes for combat, and what it does with each way combat ends.
#include <gtest/gtest.h>

#include <cerrno>

#include "combat/game_loop.h"
#include "combat/handoff_files.h"
#include "combat/start_up.h"
#include "framed_row.h"
#include "launcher_fixture.h"
#include "tests/support/scripted_draws.h"
#include "zuvav/character_creation.h"

namespace {

using zuvav::Found;
using zuvav::Stage;
using zuvav_testing::combatEnding;
using zuvav_testing::FakeRunner;
using zuvav_testing::folderContents;
using zuvav_testing::LauncherFixture;

const std::string kCreateWarrior = "NARWEN\r1";

combat::Character warrior(std::string name = "ARWEN") {
  return zuvav::newCharacter(name, *combat::findClass("1"));
}

combat::Character dead(combat::Character c) {
  c.hp = -3;
  return c;
}

// --- What the folder holds at start ---

TEST(ExamineFolder, TellsWhichCharacterTheLauncherGoesOnWith) {
  struct Case {
    const char* what;
    bool handOff;  // CHARACTR.BAK
    bool kept;     // CHARACTR.KEP
    float hp;      // of the character in them
    Found found;
  };
  const Case cases[] = {
      {"nothing at all", false, false, 10, Found::Nothing},
      {"a character from an earlier quit", true, false, 10, Found::Character},
      {"a character killed in combat", true, false, 0, Found::Dead},
      {"only the copy kept before a fight that was cut off", false, true, 10, Found::Recovered},
      {"both: the hand-off is the newer", true, true, 10, Found::Character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    combat::Character character = warrior();
    character.hp = c.hp;
    if (c.handOff) f.placeCharacter(character);
    if (c.kept) {
      combat::Character older = character;
      older.experience = 5;
      f.placeCharacter(c.handOff ? older : character, zuvav::kKeptCharacterFile);
    }
    const zuvav::FolderState state = zuvav::examineFolder(f.files);
    EXPECT_EQ(state.found, c.found);
    if (c.found != Found::Nothing) {
      EXPECT_EQ(state.character, character);
    }
  }
}

TEST(ExamineFolder, LeavesACharacterFileItCannotReadAsItIs) {
  for (const std::string_view file : {combat::kCharacterFile, zuvav::kKeptCharacterFile}) {
    SCOPED_TRACE(file);
    LauncherFixture f;
    f.folder.write(file, "\"ARWEN\"\r\n\"WARRIOR\",1\r\n");
    const zuvav::FolderState state = zuvav::examineFolder(f.files);
    EXPECT_EQ(state.found, Found::Unreadable);
    EXPECT_NE(state.problem.find(std::string(file)), std::string::npos) << state.problem;
    EXPECT_EQ(f.folder.read(file), "\"ARWEN\"\r\n\"WARRIOR\",1\r\n");
  }
}

// --- The files combat finds ---

TEST(PrepareCombat, WritesWhatCombatReadsAndKeepsACopy) {
  LauncherFixture f;
  f.launcher.character = warrior();
  f.launcher.handOff = zuvav::freshHandOff();
  f.launcher.handOff.switches[9] = "ON";  // carried switches go with the character
  f.folder.write(combat::kOptionsFile, "\"QUIT\"\r\n");
  zuvav::prepareCombat(f.launcher);

  EXPECT_EQ(f.folder.read(combat::kConfigFile), "\"VORNAL KEEPER\",\"2\"\r\n\"1.01\"\r\n");
  EXPECT_EQ(f.folder.read(combat::kGameDataFile),
            "\"/\",\"\",\"\",\"\"\r\n"
            "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\"\r\n");
  const std::string expected = combat::characterFileContent(f.launcher.character, f.launcher.handOff);
  EXPECT_EQ(f.folder.read(combat::kCharacterFile), expected);
  EXPECT_EQ(f.folder.read(zuvav::kKeptCharacterFile), expected);
  EXPECT_FALSE(f.folder.has(combat::kOptionsFile)) << "an old next step must not be taken for this fight's";
}

TEST(PrepareCombat, PicksTheTallScreenForThirtyRowsOrMore) {
  const std::pair<int, const char*> cases[] = {{24, "2"}, {25, "2"}, {29, "2"}, {30, "1"}, {60, "1"}};
  for (const auto& [rows, choice] : cases) {
    EXPECT_EQ(zuvav::videoChoiceFor(rows), choice) << rows;
  }
  LauncherFixture f;
  f.rows = 40;
  f.launcher.character = warrior();
  f.launcher.handOff = zuvav::freshHandOff();
  zuvav::prepareCombat(f.launcher);
  combat::HandOff read;
  combat::readConfiguration(f.folder.read(combat::kConfigFile), read);
  EXPECT_EQ(read.videoChoice, "1");
}

TEST(PrepareCombat, WritesTheHandOffBeforeTheCopySoTheNewestIsNeverOnlyInTheCopy) {
  LauncherFixture f;
  f.placeCharacter(warrior("OLD"));
  f.launcher.character = warrior("NEW");
  f.launcher.handOff = zuvav::freshHandOff();
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kKeptCharacterFile ? ENOSPC : 0; });
  EXPECT_THROW(zuvav::prepareCombat(f.launcher), console::FatalError);
  EXPECT_EQ(f.characterIn().name, "NEW");
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);

  LauncherFixture g;
  g.placeCharacter(warrior("OLD"));
  g.launcher.character = warrior("NEW");
  g.launcher.handOff = zuvav::freshHandOff();
  g.files.setWriteFault([](std::string_view name) { return name == combat::kCharacterFile ? ENOSPC : 0; });
  EXPECT_THROW(zuvav::prepareCombat(g.launcher), console::FatalError);
  EXPECT_EQ(g.characterIn().name, "OLD") << "a failed write leaves the old file whole";
  EXPECT_FALSE(g.folder.has(zuvav::kKeptCharacterFile));
}

// --- The road from a fresh folder ---

TEST(Launcher, FromAFreshFolderRunsTheTitleThenCreatesTheCharacterForCombat) {
  LauncherFixture f;
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run(kCreateWarrior), 0);

  ASSERT_EQ(f.runner.calls.size(), 2u);
  EXPECT_EQ(f.runner.calls[0].program, "title");
  EXPECT_EQ(f.runner.calls[0].token, "/KV_TITLE");
  EXPECT_EQ(f.runner.calls[1].program, "combat");
  EXPECT_EQ(f.runner.calls[1].token, "/KV_COMBAT");
  for (const auto& call : f.runner.calls) {
    EXPECT_EQ(call.folder, f.folder.path().string());
    EXPECT_FALSE(call.screenHeld) << call.program << " must get the terminal to itself";
  }
  const auto& atCombat = f.runner.calls[1].files;
  ASSERT_TRUE(atCombat.contains("CHARACTR.BAK"));
  EXPECT_TRUE(atCombat.contains("VORNAL1.CFG"));
  EXPECT_TRUE(atCombat.contains("GAMEDATA.TMP"));
  EXPECT_EQ(atCombat.at("CHARACTR.KEP"), atCombat.at("CHARACTR.BAK"));

  EXPECT_EQ(f.characterIn(), warrior());
  EXPECT_FALSE(f.folder.has(zuvav::kKeptCharacterFile)) << "the fight ended properly";
}

TEST(Launcher, OffersLoadingOnlyWhenThereIsASavedGame) {
  LauncherFixture f;
  f.run("", Stage::Start);
  EXPECT_TRUE(f.shows("THERE IS NO CHARACTER IN THIS GAME YET."));
  EXPECT_TRUE(f.shows("(N) NEW CHARACTER"));
  EXPECT_FALSE(f.shows("(L) LOAD THE SAVED GAME"));
  EXPECT_TRUE(f.shows("(Q) QUIT"));

  f.run("l");  // without a saved game L does nothing
  EXPECT_EQ(f.runner.combatCalls(), 0u);

  LauncherFixture g;
  g.folder.write(combat::kSaveFile, combat::saveFileContent(warrior()));
  g.run("", Stage::Start);
  EXPECT_TRUE(g.shows("(L) LOAD THE SAVED GAME"));
}

TEST(Launcher, LoadsTheSavedGameWithTheAddendsTakenOff) {
  LauncherFixture f;
  combat::Character saved = warrior();
  saved.level = 3;
  saved.gold = 1234;
  saved.hp = 777;
  saved.sp = 0;
  saved.experience = 4567;
  f.folder.write(combat::kSaveFile, combat::saveFileContent(saved));
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("L", Stage::Start), 0);
  ASSERT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), saved);
  EXPECT_TRUE(f.folder.has(combat::kSaveFile)) << "loading leaves the saved game as it is";
}

TEST(Launcher, SaysWhenTheSavedGameCannotBeReadAndStaysInTheMenu) {
  LauncherFixture f;
  f.folder.write(combat::kSaveFile, "\"ARWEN\"\r\n");
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("L" + kCreateWarrior, Stage::Start), 0);
  EXPECT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), warrior()) << "the new character after the failed load";
  LauncherFixture g;
  g.folder.write(combat::kSaveFile, "\"ARWEN\"\r\n");
  g.run("L", Stage::Start);
  EXPECT_TRUE(g.shows("THE SAVED GAME CANNOT BE READ:")) << g.dump();
  EXPECT_TRUE(g.shows("Input past end of file: VORNAL1.SAV")) << g.dump();
  EXPECT_EQ(g.runner.combatCalls(), 0u);
}

TEST(Launcher, EscGoesBackFromEachCreationScreen) {
  LauncherFixture f;
  // Back from the name to the menu; back from the class to the name.
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("N\x1bNFIRST\r\x1b" "SECOND\r4", Stage::Start), 0);
  EXPECT_EQ(f.characterIn(), zuvav::newCharacter("SECOND", *combat::findClass("4")));
}

// --- Going on with a character ---

TEST(Launcher, ContinuesTheCharacterOfAnEarlierQuitFromTheStartMenu) {
  for (const char* key : {"\r", "c", "C"}) {
    SCOPED_TRACE(key);
    LauncherFixture f;
    combat::Character c = warrior();
    c.experience = 1500;
    c.hp = 4000;
    f.placeCharacter(c);
    f.runner.combatRuns = {combatEnding("QUIT")};
    f.screen.onKeyWait([&](const console::Screen&) {
      if (f.runner.combatCalls() > 0) return;
      EXPECT_EQ(f.row(5), zuvav_testing::framed("  ARWEN THE WARRIOR, LEVEL 1, HP 4000 / 8000.")) << f.dump();
      EXPECT_EQ(f.row(6), zuvav_testing::framed("  WAITING FOR THE NEXT FIGHT."));
      EXPECT_EQ(f.row(11), zuvav_testing::framed("  (C) CONTINUE           ENTER"));
    });
    EXPECT_EQ(f.run(key), 0);
    ASSERT_EQ(f.runner.calls.size(), 2u);
    combat::Character handed;
    combat::HandOff h;
    combat::readCharacterFile(f.runner.calls[1].files.at("CHARACTR.BAK"), handed, h);
    EXPECT_EQ(handed, c);
    EXPECT_EQ(f.screen.keysRead(), 1u);
  }
}

TEST(Launcher, BringsBackTheKeptCopyWhenAFightWasCutOff) {
  LauncherFixture f;
  combat::Character c = warrior();
  c.experience = 700;
  f.placeCharacter(c, zuvav::kKeptCharacterFile);
  f.runner.combatRuns = {combatEnding("QUIT")};
  f.screen.onKeyWait([&](const console::Screen&) {
    if (f.runner.combatCalls() == 0) {
      EXPECT_TRUE(f.shows("THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END.")) << f.dump();
      EXPECT_TRUE(f.shows("ARWEN IS BACK AS BEFORE THAT FIGHT.")) << f.dump();
    }
  });
  EXPECT_EQ(f.run("\r"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), c);
}

TEST(Launcher, CombatCutOffLeavesTheKeptCopyForTheNextStart) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  // Combat deletes the hand-off at start-up, then dies by a signal.
  f.runner.combatRuns = {[](const console::FileStore& files) {
    files.remove(combat::kGameDataFile);
    files.remove(combat::kCharacterFile);
    zuvav::RunResult r;
    r.started = true;
    r.signal = 9;
    return r;
  }};
  EXPECT_EQ(f.run("\r "), 1);
  EXPECT_TRUE(f.shows("COMBAT ENDED WITH AN ERROR")) << f.dump();
  EXPECT_TRUE(f.shows("(stopped by signal 9")) << f.dump();
  const zuvav::FolderState next = zuvav::examineFolder(f.files);
  EXPECT_EQ(next.found, Found::Recovered);
  EXPECT_EQ(next.character, warrior());
}

// --- Each way combat ends ---

TEST(Launcher, QuitEndsAndKeepsTheCharacterOfTheFight) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("QUIT", [](combat::Character& c) { c.experience = 250; })};
  EXPECT_EQ(f.run("\r"), 0);
  EXPECT_EQ(f.characterIn().experience, 250);
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);
}

TEST(Launcher, DeathShowsTheLossAndOffersANewCharacterWithoutDeletingTheDeadOne) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("DEAD", [](combat::Character& c) { c.hp = -40; })};
  EXPECT_EQ(f.run("\rq"), 0);
  EXPECT_TRUE(f.shows("ARWEN THE WARRIOR HAS BEEN KILLED.")) << f.dump();
  EXPECT_TRUE(f.shows("(N) NEW CHARACTER"));
  EXPECT_EQ(f.characterIn().hp, -40) << "the launcher deletes nothing; the next character replaces it";
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Dead);
}

TEST(Launcher, ADeadCharacterFoundAtStartIsNotContinued) {
  LauncherFixture f;
  f.placeCharacter(dead(warrior("OLD ONE")));
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run(kCreateWarrior), 0);
  EXPECT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), warrior()) << "the new character took the dead one's place";
}

TEST(Launcher, AfterDeathANewCharacterGoesStraightIntoCombat) {
  LauncherFixture f;
  f.placeCharacter(warrior("FIRST"));
  f.runner.combatRuns = {combatEnding("DEAD", [](combat::Character& c) { c.hp = 0; }), combatEnding("QUIT")};
  EXPECT_EQ(f.run("\rNSECOND\r2"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  EXPECT_EQ(f.characterIn(), zuvav::newCharacter("SECOND", *combat::findClass("2")));
}

TEST(Launcher, TownRestsKeepsTheRestedCharacterAndLeavesForTheNextFight) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN", [](combat::Character& c) { c.hp = 10; }), combatEnding("QUIT")};
  f.screen.onKeyWait([&](const console::Screen&) {
    if (f.runner.combatCalls() == 1 && f.screen.keysRead() == 2) {
      EXPECT_EQ(f.characterIn().hp, f.characterIn().maxHp) << "the rest is kept at once";
    }
  });
  EXPECT_EQ(f.run("\rRL"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  combat::Character handed;
  combat::HandOff h;
  combat::readCharacterFile(f.runner.calls[2].files.at("CHARACTR.BAK"), handed, h);
  EXPECT_EQ(handed.hp, handed.maxHp);
}

TEST(Launcher, QuittingInTownKeepsTheCharacterForTheNextStart) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN", [](combat::Character& c) { c.experience = 1000; })};
  EXPECT_EQ(f.run("\rTQ"), 0);
  EXPECT_EQ(f.characterIn().level, 2);
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);
}

// A combat that fails: its message is shown and told, nothing is touched.
TEST(Launcher, ACombatErrorShowsItsMessageAndLeavesEveryFileInPlace) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.folder.write(combat::kSaveFile, combat::saveFileContent(warrior()));
  std::map<std::string, std::string> before;
  f.runner.combatRuns = {[&](const console::FileStore&) {
    before = folderContents(f.folder.path());
    return FakeRunner::ended(1, "File not found: VORNAL1.CFG\n");
  }};
  EXPECT_EQ(f.run("\r "), 1);
  EXPECT_TRUE(f.shows("COMBAT ENDED WITH AN ERROR")) << f.dump();
  EXPECT_TRUE(f.shows("File not found: VORNAL1.CFG")) << f.dump();
  EXPECT_TRUE(f.shows("(exit status 1)"));
  EXPECT_TRUE(f.shows("THE GAME'S FILES ARE LEFT AS THEY ARE, IN:"));
  EXPECT_EQ(folderContents(f.folder.path()), before);
  EXPECT_NE(f.launcher.report.find("File not found: VORNAL1.CFG"), std::string::npos) << f.launcher.report;
}

TEST(Launcher, EveryOtherFailureOfAFightIsShownAndEndsTheLauncher) {
  struct Case {
    const char* what;
    zuvav_testing::CombatPart combat;
    const char* shown;
  };
  const Case cases[] = {
      {"combat cannot be run",
       [](const console::FileStore&) {
         zuvav::RunResult r;
         r.errorOutput = "Cannot run /nowhere/combat: No such file or directory";
         return r;
       },
       "Cannot run /nowhere/combat"},
      {"combat names no next step",
       [](const console::FileStore&) { return FakeRunner::ended(0); }, "COMBAT LEFT NO CHARACTER"},
      {"combat names a step the launcher does not know",
       [](const console::FileStore& files) {
         files.replace(combat::kOptionsFile, combat::optionsContent("SHOP"));
         return FakeRunner::ended(0);
       },
       "OPTIONS.DAT holds SHOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    f.runner.combatRuns = {c.combat};
    EXPECT_EQ(f.run("\r "), 1);
    EXPECT_TRUE(f.shows(c.shown)) << f.dump();
    EXPECT_TRUE(f.folder.has(zuvav::kKeptCharacterFile)) << "the copy stays until a fight ends properly";
    EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile), warrior());
  }
}

TEST(Launcher, ATitleThatFailsEndsTheLauncherBeforeAnyFight) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.titleResult = FakeRunner::ended(1, "Fatal error: no terminal\n");
  EXPECT_EQ(f.run(" "), 1);
  EXPECT_TRUE(f.shows("TITLE ENDED WITH AN ERROR")) << f.dump();
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(Launcher, AnUnreadableCharacterFileIsShownAndNotReplaced) {
  LauncherFixture f;
  f.folder.write(combat::kCharacterFile, "\"ARWEN\"\r\n");
  EXPECT_EQ(f.run(" "), 1);
  EXPECT_TRUE(f.shows("A CHARACTER FILE CANNOT BE READ")) << f.dump();
  EXPECT_TRUE(f.shows("Input past end of file: CHARACTR.BAK")) << f.dump();
  EXPECT_EQ(f.folder.read(combat::kCharacterFile), "\"ARWEN\"\r\n");
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(Launcher, TakesTheScreenBackAfterEachProgram) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN"), combatEnding("QUIT")};
  EXPECT_EQ(f.run("\rL"), 0);
  for (const auto& call : f.runner.calls) EXPECT_FALSE(call.screenHeld) << call.program;
  EXPECT_EQ(f.screen.takes(), 2) << "for the start menu and for the town";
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
  combat::Character c = warrior();
  c.hp = 10;
  f.placeCharacter(c);
  // NO BATTLE, any key, T enters the town, any key; then NO BATTLE, any key, Q.
  f.runner.combatRuns = {realCombat(" T "), realCombat(" Q")};
  EXPECT_EQ(f.run("\rRL"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  combat::Character expected = c;
  expected.hp = c.maxHp;
  EXPECT_EQ(f.characterIn(), expected);
  EXPECT_EQ(f.folder.read(combat::kOptionsFile), "\"QUIT\"\r\n");
  EXPECT_FALSE(f.folder.has(combat::kGameDataFile));
  EXPECT_FALSE(f.folder.has(zuvav::kKeptCharacterFile));
}

TEST(Launcher, EndsQuietlyWhenNoKeyCanComeAnyMore) {
  LauncherFixture f;
  EXPECT_EQ(f.run(""), 0);
  EXPECT_TRUE(f.shows("(N) NEW CHARACTER"));
  EXPECT_TRUE(f.launcher.report.empty());
}

}  // namespace
