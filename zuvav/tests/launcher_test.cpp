// The launcher's road on the screen model: what it finds in the game folder,
// the files it writes for combat, and what it does with each way combat ends.
// A fake runner plays combat's part; the real combat is run in
// tests/launcher_with_combat.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "framed_row.h"
#include "game/handoff_files.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/training.h"

namespace {

using zuvav::Found;
using zuvav::stages::Start;
using zuvav_testing::combatEnding;
using zuvav_testing::FakeRunner;
using zuvav_testing::folderContents;
using zuvav_testing::LauncherFixture;

// The view is copied into a std::string so that it can be joined to the key scripts below with +.
// It must stay above kCreateWarrior, which is built from it: variables of one source file are
// initialized in the order they are written.
const std::string kPast(zuvav_testing::kPastTheFightRules);  // past the rules of a fight
// The first N is not part of the name: it picks the new character in the start menu. Then ARWEN
// and Enter give the name, 1 the class, and the last key leaves the rules. The result equals
// warrior(), so tests compare the two directly.
const std::string kCreateWarrior = "NARWEN\r1" + kPast;

// Builds the character through the launcher's own newCharacter, so that it equals one made by
// keys. The class found under "1" is dereferenced without a check, so that class has to exist. The
// default name matches the one typed by kCreateWarrior; change both together.
game::Character warrior(std::string name = "ARWEN") {
  return zuvav::newCharacter(name, *game::findClass("1"));
}

// Works on its own copy, so the character passed in stays alive. Any hit points of zero or less
// would do: other tests here use 0 and -40 for the same purpose.
game::Character dead(game::Character c) {
  c.hp = -3;
  return c;
}

// --- What the folder holds at start ---

TEST(ExamineFolder, TellsWhichCharacterTheLauncherGoesOnWith) {
  struct Case {
    const char* what;
    bool handOff;  // CHARACTR.BAK
    bool kept;     // CHARACTR.KEP
    // Zero is the edge that matters: a character with exactly 0 hit points already counts as dead,
    // one with 10 goes on.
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
    game::Character character = warrior();
    character.hp = c.hp;
    if (c.handOff) f.placeCharacter(character);
    // With both files present the kept copy gets 5 experience and the hand-off keeps its own
    // value. The comparison at the end then fails if the wrong file was read. With the kept copy
    // alone, it holds the expected character itself.
    if (c.kept) {
      game::Character older = character;
      older.experience = 5;
      f.placeCharacter(c.handOff ? older : character, zuvav::kKeptCharacterFile);
    }
    const zuvav::FolderState state = zuvav::examineFolder(f.files);
    EXPECT_EQ(state.found, c.found);
    // With nothing found there is no character to compare, so that case checks the verdict alone.
    if (c.found != Found::Nothing) {
      EXPECT_EQ(state.character, character);
    }
  }
}

TEST(ExamineFolder, LeavesACharacterFileItCannotReadAsItIs) {
  for (const std::string_view file : {game::kCharacterFile, zuvav::kKeptCharacterFile}) {
    SCOPED_TRACE(file);
    LauncherFixture f;
    // The text is well formed but stops after the class line, so the reader runs out of fields.
    // The same content is tried under both names, because a damaged kept copy must be reported
    // just as a damaged hand-off is.
    f.folder.write(file, "\"ARWEN\"\r\n\"WARRIOR\",1\r\n");
    const zuvav::FolderState state = zuvav::examineFolder(f.files);
    EXPECT_EQ(state.found, Found::Unreadable);
    // The problem text has to name the file, since either of the two may be the damaged one and
    // the player sees nothing else to tell them apart.
    EXPECT_NE(state.problem.find(std::string(file)), std::string::npos) << state.problem;
    EXPECT_EQ(f.folder.read(file), "\"ARWEN\"\r\n\"WARRIOR\",1\r\n");
  }
}

// --- The files combat finds ---

TEST(PrepareCombat, WritesWhatCombatReadsAndKeepsACopy) {
  LauncherFixture f;
  zuvav::Player player{warrior(), zuvav::freshHandOff()};
  // One switch differs from the fresh hand-off, so the checks below can tell which of the files
  // carries the player's own values.
  player.handOff.switches[9] = "ON";  // carried switches go with the character
  zuvav::prepareCombat(f.files, player, f.rows);

  // The fixture's 24 rows lead to the video choice "2" in the first line; from 30 rows on it would
  // be "1".
  EXPECT_EQ(f.folder.read(game::kConfigFile), "\"VORNAL KEEPER\",\"2\"\r\n\"1.01\"\r\n");
  // The eleven values are all OFF although the player's hand-off has ON at index 9: GAMEDATA.TMP
  // does not take that switch over. The character file, checked next, is compared with the content
  // made from the player's hand-off.
  EXPECT_EQ(f.folder.read(game::kGameDataFile),
            "\"/\",\"\",\"\",\"\"\r\n"
            "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\"\r\n");
  const std::string expected = game::characterFileContent(player.character, player.handOff);
  EXPECT_EQ(f.folder.read(game::kCharacterFile), expected);
  EXPECT_EQ(f.folder.read(zuvav::kKeptCharacterFile), expected);
}

TEST(PrepareCombat, PicksTheTallScreenForThirtyRowsOrMore) {
  // 29 and 30 stand on both sides of the limit; the other values show that the choice does not
  // change again further away from it.
  const std::pair<int, const char*> cases[] = {{24, "2"}, {25, "2"}, {29, "2"}, {30, "1"}, {60, "1"}};
  for (const auto& [rows, choice] : cases) {
    EXPECT_EQ(zuvav::videoChoiceFor(rows), choice) << rows;
  }
  // The second half checks that the choice reaches the file: 40 rows go through prepareCombat, and
  // the configuration is read back with the game's own reader instead of being compared as text.
  LauncherFixture f;
  f.rows = 40;
  zuvav::Player player{warrior(), zuvav::freshHandOff()};
  zuvav::prepareCombat(f.files, player, f.rows);
  game::HandOff read;
  game::readConfiguration(f.folder.read(game::kConfigFile), read);
  EXPECT_EQ(read.videoChoice, "1");
}

TEST(PrepareCombat, WritesTheHandOffBeforeTheCopySoTheNewestIsNeverOnlyInTheCopy) {
  LauncherFixture f;
  f.placeCharacter(warrior("OLD"));
  zuvav::Player player{warrior("NEW"), zuvav::freshHandOff()};
  // The write fault is asked with the name of the file about to be written. A returned errno value
  // makes that write fail, and 0 lets it go on. Here the copy alone fails, after CHARACTR.BAK has
  // been replaced.
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kKeptCharacterFile ? ENOSPC : 0; });
  EXPECT_THROW(zuvav::prepareCombat(f.files, player, f.rows), console::FatalError);
  EXPECT_EQ(f.characterIn().name, "NEW");
  // The verdict has to be Character and not Recovered: the failed copy must not make the next
  // start believe that a fight was cut off.
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);

  // The same step with the fault one file earlier. CHARACTR.BAK still holds OLD, and the copy must
  // not exist at all, because it would then be newer than the hand-off.
  LauncherFixture g;
  g.placeCharacter(warrior("OLD"));
  zuvav::Player other{warrior("NEW"), zuvav::freshHandOff()};
  g.files.setWriteFault([](std::string_view name) { return name == game::kCharacterFile ? ENOSPC : 0; });
  EXPECT_THROW(zuvav::prepareCombat(g.files, other, g.rows), console::FatalError);
  EXPECT_EQ(g.characterIn().name, "OLD") << "a failed write leaves the old file whole";
  EXPECT_FALSE(g.folder.has(zuvav::kKeptCharacterFile));
}

// Reading a file cannot tell whether it was left alone or replaced by equal content; its identity
// can. Two names with the same identity are one file, so the test compares identities to prove
// both that nothing was rewritten and that the kept names are links.
TEST(PrepareCombat, WritesOnlyWhatChangedAndGivesCombatSecondNamesOfTheKeptFiles) {
  // The file a name stands for: a file left as it was keeps it.
  const auto fileOf = [](const LauncherFixture& f, std::string_view name) { return f.files.identity(name); };
  LauncherFixture f;
  f.placeCharacter(warrior());
  zuvav::Player player{warrior(), zuvav::freshHandOff()};
  zuvav::prepareCombat(f.files, player, f.rows);
  const auto configuration = fileOf(f, game::kConfigFile);
  const auto character = fileOf(f, game::kCharacterFile);
  const auto gameData = fileOf(f, zuvav::kKeptGameDataFile);
  // Each pair is one file under two names. Combat can therefore delete its name at the start, and
  // the content lives on under the kept name without a second copy being written.
  EXPECT_EQ(fileOf(f, zuvav::kKeptCharacterFile), character);
  EXPECT_EQ(fileOf(f, game::kGameDataFile), gameData);

  // Combat as it starts: GAMEDATA.TMP and CHARACTR.BAK unnamed; the copy holds the character.
  f.files.remove(game::kGameDataFile);
  f.files.remove(game::kCharacterFile);
  EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile), warrior());
  // CHARACTR.BAK was removed above, so this makes a new file with an identity of its own, while
  // the kept name still stands for the old one. Removing that name as well leaves prepareCombat to
  // link the copy to the new file.
  f.placeCharacter(warrior());  // as the fight left it, unchanged
  f.files.remove(zuvav::kKeptCharacterFile);
  const auto afterTheFight = fileOf(f, game::kCharacterFile);
  // The player is the same as the content already in the folder, so this call should write no
  // character, configuration or text; it just has to give the two missing names again.
  zuvav::prepareCombat(f.files, player, f.rows);
  EXPECT_EQ(fileOf(f, game::kConfigFile), configuration) << "VORNAL1.CFG written again unchanged";
  EXPECT_EQ(fileOf(f, game::kCharacterFile), afterTheFight) << "CHARACTR.BAK written again unchanged";
  EXPECT_EQ(fileOf(f, zuvav::kKeptCharacterFile), afterTheFight);
  EXPECT_EQ(fileOf(f, zuvav::kKeptGameDataFile), gameData) << "GAMEDATA.KEP written again unchanged";
  EXPECT_EQ(fileOf(f, game::kGameDataFile), gameData);
  EXPECT_EQ(f.folder.read(game::kGameDataFile), game::gameDataContent(zuvav::freshHandOff()));

  // A character that changed is written, and the copy follows it; so is a taller terminal's screen.
  player.character.gold = 77;
  // Going from 24 to 30 rows crosses the limit for the tall screen, so the configuration changes
  // from "2" to "1" and has to become a new file.
  f.rows = 30;
  zuvav::prepareCombat(f.files, player, f.rows);
  EXPECT_EQ(f.characterIn().gold, 77);
  EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile).gold, 77);
  EXPECT_NE(fileOf(f, game::kConfigFile), configuration);
  game::HandOff read;
  game::readConfiguration(f.folder.read(game::kConfigFile), read);
  EXPECT_EQ(read.videoChoice, "1");
}

// Each case prepares a healthy folder, spoils one file and prepares again. The player does not
// change between the two calls, so a launcher that compared the player with its last one, and not
// with the files, would leave the damage in place.
TEST(PrepareCombat, RewritesAKeptFileThatNoLongerHoldsWhatCombatIsGiven) {
  // Each of these leaves the folder with a file whose content is not what the
  // fight needs: it is written again, and combat finds exactly its files.
  struct Case {
    const char* what;
    std::string_view file;
    const char* content;
  };
  const Case cases[] = {
      {"texts damaged in the kept file", zuvav::kKeptGameDataFile, "\"/\",\"\",\"\",\"\"\r\n\"ON\"\r\n"},
      {"texts cut short in the kept file", zuvav::kKeptGameDataFile, ""},
      {"texts left by a fight that was cut off before it deleted them", game::kGameDataFile, "\"/\",\"X\"\r\n"},
      {"a screen size edited by hand", game::kConfigFile, "\"VORNAL KEEPER\",\"1\"\r\n\"1.01\"\r\n"},
      {"a character file written otherwise", game::kCharacterFile, "\"ARWEN\"\r\n"},
      {"a kept copy that is another file", zuvav::kKeptCharacterFile, "\"BORIN\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    zuvav::Player player{warrior(), zuvav::freshHandOff()};
    zuvav::prepareCombat(f.files, player, f.rows);
    // The snapshot holds names as well as contents. The comparison after the second call therefore
    // also fails when a file is missing or an extra one was left behind.
    const auto expected = folderContents(f.folder.path());
    f.folder.write(c.file, c.content);
    zuvav::prepareCombat(f.files, player, f.rows);
    EXPECT_EQ(folderContents(f.folder.path()), expected);
    // The snapshot was itself made by prepareCombat, so equality with it proves just that both
    // calls agree. These checks hold the files against values built without it.
    EXPECT_EQ(f.folder.read(game::kGameDataFile), game::gameDataContent(zuvav::freshHandOff()));
    EXPECT_EQ(f.characterIn(), warrior());
    EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile), warrior());
  }
}

TEST(PrepareCombat, AFailureAnywhereInTheBatchLeavesTheCharacterWholeAndTheCopyNoNewer) {
  // Everything is to be written: a new character over an older one, in a
  // folder with nothing else. The files go in this order, and a failure stops
  // the rest.
  const std::string_view order[] = {game::kConfigFile, zuvav::kKeptGameDataFile, game::kGameDataFile,
                                     game::kCharacterFile, zuvav::kKeptCharacterFile};
  // The loop index is also the number of files written before the failure. That makes the expected
  // state of the folder follow from the index alone, as long as the list above keeps the order of
  // the writes.
  for (std::size_t failing = 0; failing < std::size(order); ++failing) {
    SCOPED_TRACE(order[failing]);
    LauncherFixture f;
    f.placeCharacter(warrior("OLD"));
    zuvav::Player player{warrior("NEW"), zuvav::freshHandOff()};
    const std::string_view failingFile = order[failing];
    f.files.setWriteFault([failingFile](std::string_view name) { return name == failingFile ? EIO : 0; });
    // Stays empty when nothing is thrown, so a failure that was swallowed shows up in the
    // comparison of the message.
    std::string reason;
    try {
      zuvav::prepareCombat(f.files, player, f.rows);
    } catch (const console::FatalError& error) {
      reason = error.what();
    }
    EXPECT_EQ(reason, "Device I/O error: " + std::string(failingFile));
    // CHARACTR.BAK stands at index 3. A failure at 0 to 2 stops the batch before it, and one at 3
    // hits the file itself, so OLD remains. With the failure at 4, the kept copy, NEW is already
    // in place.
    const bool characterWritten = failing > 3;
    EXPECT_EQ(f.characterIn().name, characterWritten ? "NEW" : "OLD") << "CHARACTR.BAK whole, old or new";
    EXPECT_FALSE(f.folder.has(zuvav::kKeptCharacterFile)) << "the copy is never newer than CHARACTR.BAK";
    // Files before the failing one exist, that one and the later ones do not. With failing at 2,
    // VORNAL1.CFG and GAMEDATA.KEP are there, while GAMEDATA.TMP and CHARACTR.KEP are missing.
    // CHARACTR.BAK is skipped because it was in the folder from the start.
    for (std::size_t i = 0; i < std::size(order); ++i) {
      if (order[i] == game::kCharacterFile) continue;
      EXPECT_EQ(f.folder.has(order[i]), i < failing) << order[i];
    }
    for (const auto& [name, content] : folderContents(f.folder.path())) {
      EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
    }
  }
}

// --- The road from a fresh folder ---

TEST(Launcher, FromAFreshFolderRunsTheTitleThenCreatesTheCharacterForCombat) {
  LauncherFixture f;
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run(kCreateWarrior), 0);

  // The run begins at the title stage, so the title is call 0 and the first fight call 1. The
  // count is asserted and not just expected, because the lines below index into the list.
  ASSERT_EQ(f.runner.calls.size(), 2u);
  EXPECT_EQ(f.runner.calls[0].program, "title");
  EXPECT_EQ(f.runner.calls[0].token, "/KV_TITLE");
  EXPECT_EQ(f.runner.calls[1].program, "combat");
  EXPECT_EQ(f.runner.calls[1].token, "/KV_COMBAT");
  for (const auto& call : f.runner.calls) {
    EXPECT_EQ(call.folder, f.folder.path().string());
    EXPECT_FALSE(call.screenHeld) << call.program << " must get the terminal to itself";
  }
  // This is the folder as it was when combat was started, taken by the runner before combat's part
  // changed anything. Looking at the folder after the run would show what combat wrote and not
  // what it was given.
  const auto& atCombat = f.runner.calls[1].files;
  ASSERT_TRUE(atCombat.contains("CHARACTR.BAK"));
  EXPECT_TRUE(atCombat.contains("VORNAL1.CFG"));
  EXPECT_TRUE(atCombat.contains("GAMEDATA.TMP"));
  EXPECT_EQ(atCombat.at("CHARACTR.KEP"), atCombat.at("CHARACTR.BAK"));

  EXPECT_EQ(f.characterIn(), warrior());
  EXPECT_EQ(f.files.identity(zuvav::kKeptCharacterFile), f.files.identity(game::kCharacterFile))
      << "the fight ended properly: the kept copy is a second name of its outcome";
}

TEST(Launcher, OffersLoadingOnlyWhenThereIsASavedGame) {
  LauncherFixture f;
  // Without keys the launcher ends at its first wait for one, and the menu is still on the screen
  // model to be looked at.
  f.run("", Start{});
  EXPECT_TRUE(f.shows("THERE IS NO CHARACTER IN THIS GAME YET."));
  EXPECT_TRUE(f.shows("(N) NEW CHARACTER"));
  EXPECT_FALSE(f.shows("(L) LOAD THE SAVED GAME"));
  EXPECT_TRUE(f.shows("(Q) QUIT"));

  // The default first stage is the title, so this run does call the runner once. That is why the
  // check counts fights and not calls.
  f.run("l");  // without a saved game L does nothing
  EXPECT_EQ(f.runner.combatCalls(), 0u);

  LauncherFixture g;
  g.folder.write(game::kSaveFile, game::saveFileContent(warrior()));
  g.run("", Start{});
  EXPECT_TRUE(g.shows("(L) LOAD THE SAVED GAME"));
}

TEST(Launcher, LoadsTheSavedGameWithTheAddendsTakenOff) {
  LauncherFixture f;
  // The changed fields differ from those of a new character, with zero spell points as an edge.
  // The save is made by saveFileContent and read by the launcher, so equality at the end shows
  // that loading undoes exactly what saving does to the numbers.
  game::Character saved = warrior();
  saved.level = 3;
  saved.gold = 1234;
  saved.hp = 777;
  saved.sp = 0;
  saved.experience = 4567;
  f.folder.write(game::kSaveFile, game::saveFileContent(saved));
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("L", Start{}), 0);
  ASSERT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), saved);
  EXPECT_TRUE(f.folder.has(game::kSaveFile)) << "loading leaves the saved game as it is";
}

TEST(Launcher, SaysWhenTheSavedGameCannotBeReadAndStaysInTheMenu) {
  LauncherFixture f;
  f.folder.write(game::kSaveFile, "\"ARWEN\"\r\n");
  f.runner.combatRuns = {combatEnding("QUIT")};
  // The failed L must leave the menu open, for the keys of a new character follow it directly. If
  // the launcher left the menu or waited for an extra key there, the script would be out of step
  // and no fight would come.
  EXPECT_EQ(f.run("L" + kCreateWarrior, Start{}), 0);
  EXPECT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), warrior()) << "the new character after the failed load";
  // The first run has gone on past the message, so a second one stops right after L, with the
  // message still on the screen.
  LauncherFixture g;
  g.folder.write(game::kSaveFile, "\"ARWEN\"\r\n");
  g.run("L", Start{});
  EXPECT_TRUE(g.shows("THE SAVED GAME CANNOT BE READ:")) << g.dump();
  EXPECT_TRUE(g.shows("Input past end of file: VORNAL1.SAV")) << g.dump();
  EXPECT_EQ(g.runner.combatCalls(), 0u);
}

TEST(Launcher, EscGoesBackFromEachCreationScreen) {
  LauncherFixture f;
  // Back from the name to the menu; back from the class to the name.
  f.runner.combatRuns = {combatEnding("QUIT")};
  // N opens the name screen and Esc leaves it for the menu. N again, FIRST and Enter reach the
  // class screen, and Esc goes back to the name. SECOND, Enter and 4 then finish. The name is
  // SECOND and not FIRSTSECOND, so the earlier text does not stay in front.
  EXPECT_EQ(f.run("N\x1bNFIRST\r\x1b" "SECOND\r4" + kPast, Start{}), 0);
  EXPECT_EQ(f.characterIn(), zuvav::newCharacter("SECOND", *game::findClass("4")));
}

// --- Going on with a character ---

TEST(Launcher, ContinuesTheCharacterOfAnEarlierQuitFromTheStartMenu) {
  for (const char* key : {"\r", "c", "C"}) {
    SCOPED_TRACE(key);
    LauncherFixture f;
    game::Character c = warrior();
    c.experience = 1500;
    c.hp = 4000;
    f.placeCharacter(c);
    f.runner.combatRuns = {combatEnding("QUIT")};
    // The hook runs at each wait for a key, which is the moment a player would be looking at the
    // screen. After the fight it returns at once, since its checks describe the start menu alone.
    f.screen.onKeyWait([&](const console::Screen&) {
      if (f.runner.combatCalls() > 0) return;
      EXPECT_EQ(f.row(5), zuvav_testing::framed("  ARWEN THE WARRIOR, LEVEL 1 (NOVICE), HP 4000 / 12000.")) << f.dump();
      EXPECT_EQ(f.row(6), zuvav_testing::framed("  WAITING FOR THE NEXT FIGHT."));
      EXPECT_EQ(f.row(11), zuvav_testing::framed("  (C) CONTINUE           ENTER"));
    });
    EXPECT_EQ(f.run(key), 0);
    ASSERT_EQ(f.runner.calls.size(), 2u);
    // The hand-off is read from the runner's snapshot, because combat's part has since deleted
    // CHARACTR.BAK and written it anew.
    game::Character handed;
    game::HandOff h;
    game::readCharacterFile(f.runner.calls[1].files.at("CHARACTR.BAK"), handed, h);
    EXPECT_EQ(handed, c);
    // One key leads from the menu into the fight. A second one read here would mean an extra
    // screen, such as the rules that a new character gets.
    EXPECT_EQ(f.screen.keysRead(), 1u);
  }
}

TEST(Launcher, BringsBackTheKeptCopyWhenAFightWasCutOff) {
  LauncherFixture f;
  game::Character c = warrior();
  c.experience = 700;
  // The character goes into the kept copy and CHARACTR.BAK is missing: that is how the folder
  // looks when combat took the hand-off and did not live to write it back.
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
    files.remove(game::kGameDataFile);
    files.remove(game::kCharacterFile);
    zuvav::RunResult r;
    r.started = true;
    r.signal = 9;
    return r;
  }};
  EXPECT_EQ(f.run("\r"), 1) << "no key comes on the error screen: the launcher ends there, telling the error";
  EXPECT_TRUE(f.shows("COMBAT ENDED WITH AN ERROR")) << f.dump();
  EXPECT_TRUE(f.shows("(stopped by signal 9")) << f.dump();
  // Examining the folder stands for the next start: the launcher has to leave it so that the
  // cut-off fight is recognized and the character comes back unchanged.
  const zuvav::FolderState next = zuvav::examineFolder(f.files);
  EXPECT_EQ(next.found, Found::Recovered);
  EXPECT_EQ(next.character, warrior());
}

// --- Each way combat ends ---

TEST(Launcher, QuitEndsAndKeepsTheCharacterOfTheFight) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  // The change makes the outcome differ from the copy kept before the fight. Finding 250 shows
  // that the launcher went on with what combat wrote and did not bring back the older state.
  f.runner.combatRuns = {combatEnding("QUIT", [](game::Character& c) { c.experience = 250; })};
  EXPECT_EQ(f.run("\r"), 0);
  EXPECT_EQ(f.characterIn().experience, 250);
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);
}

TEST(Launcher, DeathShowsTheLossAndOffersANewCharacterWithoutDeletingTheDeadOne) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) { c.hp = -40; })};
  // Enter continues into the fight; q is read by the screen that tells of the death. The run ends
  // there with status 0, as dying is not an error.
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
  // The script starts with N and has no key to confirm a replacement: a dead character is given up
  // without a question, while a living one needs the extra y seen in
  // NoKeyOnThemLeavesTheFolderAsItWas.
  EXPECT_EQ(f.run(kCreateWarrior), 0);
  EXPECT_EQ(f.runner.combatCalls(), 1u);
  EXPECT_EQ(f.characterIn(), warrior()) << "the new character took the dead one's place";
}

TEST(Launcher, AfterDeathANewCharacterGoesStraightIntoCombat) {
  LauncherFixture f;
  f.placeCharacter(warrior("FIRST"));
  f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) { c.hp = 0; }), combatEnding("QUIT")};
  // Enter starts the first fight, which ends in death. N, SECOND, Enter and 2 make the next
  // character, and the last key passes the rules. No further menu key stands before the second
  // fight, so a menu in between would break the script.
  EXPECT_EQ(f.run("\rNSECOND\r2" + kPast), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  EXPECT_EQ(f.characterIn(), zuvav::newCharacter("SECOND", *game::findClass("2")));
}

// --- The rules of a fight, once in a character's life ---

constexpr std::string_view kRulesHeading = "BEFORE YOUR FIRST FIGHT";

// How many key waits the rules of a fight took, and whether any came after
// combat had run or with the character written.
struct RulesSeen {
  // Counts waits for a key, not drawings of the screen. The value 1 therefore means a single
  // screen left by a single key.
  int waits = 0;
  bool afterAFight = false;
  bool characterWritten = false;
};

TEST(FightRules, ANewCharacterSeesThemOnceBetweenItsMakingAndItsFirstFight) {
  LauncherFixture f;
  // A character has to be in the folder for the hook to read at each rules screen. As long as its
  // name is OLD ONE, nothing of ARWEN has been written.
  f.placeCharacter(dead(warrior("OLD ONE")));
  f.runner.combatRuns = {combatEnding("TOWN"), combatEnding("QUIT")};
  RulesSeen seen;
  f.screen.onKeyWait([&](const console::Screen&) {
    // The heading is looked for in its own row, so waits on other screens are left out of the
    // count.
    if (f.row(2).find(kRulesHeading) == std::string::npos) return;
    ++seen.waits;
    seen.afterAFight = seen.afterAFight || f.runner.combatCalls() > 0;
    seen.characterWritten = seen.characterWritten || f.characterIn().name == "ARWEN";
  });
  // A new character, its first fight, the town, a second fight.
  EXPECT_EQ(f.run(kCreateWarrior + "L"), 0);
  EXPECT_EQ(f.runner.combatCalls(), 2u);
  EXPECT_EQ(seen.waits, 1) << "one screen, one key";
  EXPECT_FALSE(seen.afterAFight);
  EXPECT_FALSE(seen.characterWritten) << "nothing of the new character is written before the rules";

  // The next start goes on with it: no rules again.
  seen = {};
  // The runner keeps its place in the list from one run to the next. The first two parts are used
  // up, and this third one is what the next fight takes.
  f.runner.combatRuns.push_back(combatEnding("QUIT"));
  EXPECT_EQ(f.run("\r", Start{}), 0);
  EXPECT_EQ(f.runner.combatCalls(), 3u);
  EXPECT_EQ(seen.waits, 0);
}

TEST(FightRules, AreNotShownToACharacterThatGoesOnOrIsLoaded) {
  struct Case {
    const char* what;
    std::string keys;
    bool save;
  };
  const Case cases[] = {
      {"continued from the start menu", "\r", false},
      {"loaded from the saved game", "L", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    // A loaded character is put into the save file alone, with no CHARACTR.BAK beside it, so L is
    // the way it can have reached the fight.
    if (c.save) {
      f.folder.write(game::kSaveFile, game::saveFileContent(warrior("SAVED")));
    } else {
      f.placeCharacter(warrior());
    }
    f.runner.combatRuns = {combatEnding("QUIT")};
    bool shown = false;
    // Once true the flag stays true, so a later screen cannot hide that the rules were shown at an
    // earlier wait.
    f.screen.onKeyWait([&](const console::Screen&) { shown = shown || f.shows(kRulesHeading); });
    EXPECT_EQ(f.run(c.keys, Start{}), 0);
    EXPECT_EQ(f.runner.combatCalls(), 1u);
    EXPECT_FALSE(shown);
  }
}

// The terminal closed on the rules: the new character was never made, and
// the living one it was to replace is still there and has not retired.
TEST(FightRules, NoKeyOnThemLeavesTheFolderAsItWas) {
  LauncherFixture f;
  f.placeCharacter(warrior("OLD ONE"));
  const auto before = folderContents(f.folder.path());
  // The y agrees to replace the living OLD ONE. The script stops after the class, so the rules
  // wait for a key that does not come, and the launcher ends with status 0 before it writes
  // anything.
  EXPECT_EQ(f.run("NyNEW ONE\r1", Start{}), 0);
  EXPECT_TRUE(f.shows(kRulesHeading)) << f.dump();
  EXPECT_EQ(f.runner.combatCalls(), 0u);
  EXPECT_EQ(folderContents(f.folder.path()), before);
}

TEST(Launcher, TownRestsKeepsTheRestedCharacterAndLeavesForTheNextFight) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) { c.hp = 10; }), combatEnding("QUIT")};
  f.screen.onKeyWait([&](const console::Screen&) {
    // After the first fight and two keys, Enter and R, the launcher is waiting for the key that
    // follows the rest. Reading the file at this moment proves that resting writes the character
    // itself and does not leave that to the start of the next fight.
    if (f.runner.combatCalls() == 1 && f.screen.keysRead() == 2) {
      EXPECT_EQ(f.characterIn().hp, f.characterIn().maxHp) << "the rest is kept at once";
    }
  });
  EXPECT_EQ(f.run("\rRL"), 0);
  ASSERT_EQ(f.runner.combatCalls(), 2u);
  game::Character handed;
  game::HandOff h;
  // Call 0 is the title, call 1 the fight that left 10 hit points, and call 2 the fight after the
  // rest.
  game::readCharacterFile(f.runner.calls[2].files.at("CHARACTR.BAK"), handed, h);
  EXPECT_EQ(handed.hp, handed.maxHp);
}

// Whatever ends a fight or changes the character between fights also names
// the kept copy, so that the next fight only has to give GAMEDATA.TMP a name.
TEST(Launcher, TheKeptCopyIsReadyBeforeTheNextFightBegins) {
  struct Case {
    const char* what;
    const char* firstEnding;
    const char* keys;
    const char* nextStartKeys;  // a second start of the launcher, when not empty
  };
  const Case cases[] = {
      {"through the town, unchanged", "TOWN", "\rL", ""},
      {"through the town, rested", "TOWN", "\rRL", ""},
      {"after a quit, at the next start", "QUIT", "\r", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    std::optional<console::FileStore::Identity> keptBefore;
    std::optional<console::FileStore::Identity> keptAtTheFight;
    std::optional<console::FileStore::Identity> characterAtTheFight;
    f.runner.combatRuns = {combatEnding(c.firstEnding, [](game::Character& ch) { ch.hp = 10; }),
                           [&](const console::FileStore& files) {
                             keptAtTheFight = files.identity(zuvav::kKeptCharacterFile);
                             characterAtTheFight = files.identity(game::kCharacterFile);
                             return combatEnding("QUIT")(files);
                           }};
    // Every key wait between the fights: the town's, or the next start's menu.
    f.screen.onKeyWait([&](const console::Screen&) {
      // Overwritten at each wait after the first fight, so the value that remains is from the last
      // screen before the second one begins.
      if (f.runner.combatCalls() == 1) keptBefore = f.files.identity(zuvav::kKeptCharacterFile);
    });
    EXPECT_EQ(f.run(c.keys), 0);
    // In the quit case the first run ends after its fight. The second fight then needs a new start
    // in the same folder, and the start menu's wait is the one that notes the kept copy.
    if (*c.nextStartKeys != '\0') {
      EXPECT_EQ(f.run(c.nextStartKeys, Start{}), 0);
    }
    ASSERT_EQ(f.runner.combatCalls(), 2u);
    // Two empty optionals compare equal, so without this check the comparisons below would pass if
    // neither name existed.
    ASSERT_TRUE(keptAtTheFight.has_value());
    EXPECT_EQ(keptAtTheFight, characterAtTheFight) << "the kept copy is CHARACTR.BAK's second name";
    EXPECT_EQ(keptAtTheFight, keptBefore) << "the fight's start did not name the kept copy again";
    EXPECT_EQ(f.characterIn(zuvav::kKeptCharacterFile), f.characterIn());
  }
}

TEST(Launcher, QuittingInTownKeepsTheCharacterForTheNextStart) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) {
    // 1000 experience and the exact price of training at level 1 are enough for one step, so T
    // raises the character to level 2. Finding level 2 in the file shows that the result of
    // training was written before the launcher ended.
    c.experience = 1000;
    c.gold = zuvav::trainingPrice(1);  // training costs gold
  })};
  EXPECT_EQ(f.run("\rTQ"), 0);
  EXPECT_EQ(f.characterIn().level, 2);
  EXPECT_EQ(zuvav::examineFolder(f.files).found, Found::Character);
}

// A combat that fails: its message is shown and, when the launcher ends on
// it, told; nothing is touched.
TEST(Launcher, ACombatErrorShowsItsMessageAndLeavesEveryFileInPlace) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.folder.write(game::kSaveFile, game::saveFileContent(warrior()));
  std::map<std::string, std::string> before;
  f.runner.combatRuns = {[&](const console::FileStore&) {
    // Taken inside the fight and not before the run, because prepareCombat adds its own files
    // first. The later comparison then covers just what the launcher does after combat failed.
    before = folderContents(f.folder.path());
    return FakeRunner::ended(1, "File not found: VORNAL1.CFG\n");
  }};
  // Enter starts the fight and no key is left for the error screen. The launcher ends on it with
  // status 1 and puts the message into its report as well, where it can still be read after the
  // screen is gone.
  EXPECT_EQ(f.run("\r"), 1);
  EXPECT_TRUE(f.shows("COMBAT ENDED WITH AN ERROR")) << f.dump();
  EXPECT_TRUE(f.shows("File not found: VORNAL1.CFG")) << f.dump();
  EXPECT_TRUE(f.shows("(exit status 1)"));
  EXPECT_TRUE(f.shows("THE GAME'S FILES ARE LEFT AS THEY ARE, IN:"));
  EXPECT_EQ(folderContents(f.folder.path()), before);
  EXPECT_NE(f.ended.report.find("File not found: VORNAL1.CFG"), std::string::npos) << f.ended.report;
}

TEST(Launcher, AnErrorNamesTheFolderAsTheLauncherWasToldToShowIt) {
  LauncherFixture f;
  f.launcher.folderName = "Alda";
  f.placeCharacter(warrior());
  f.runner.combatRuns = {[&](const console::FileStore&) { return FakeRunner::ended(1, "File not found\n"); }};
  EXPECT_EQ(f.run("\r"), 1);
  EXPECT_TRUE(f.shows("THE GAME'S FILES ARE LEFT AS THEY ARE, IN:")) << f.dump();
  EXPECT_TRUE(f.shows("Alda")) << f.dump();
  // Looks for the beginning of the real path and not the whole of it, so a path cut short after
  // those characters would still be noticed.
  EXPECT_FALSE(f.shows(f.folder.path().string().substr(0, 20))) << f.dump();
}

// Sets when a file was last written, seconds after the test day began.
void writtenAt(const console::FileStore& files, std::string_view name, int seconds) {
  // File times have a clock of their own, whose starting point may differ from the system clock's,
  // so the time is converted with from_sys. The folder comes from the store, as a part of combat
  // is handed that and not the fixture.
  std::filesystem::last_write_time(files.folder() / std::string(name),
                                   std::filesystem::file_time_type::clock::from_sys(
                                       std::chrono::system_clock::from_time_t(zuvav_testing::kTestDay + seconds)));
}

zuvav::RunResult stoppedBy(int signal) {
  zuvav::RunResult r;
  // Marks the program as having run. Without it the result would describe a program that could not
  // be started, which is a different error for the launcher.
  r.started = true;
  r.signal = signal;
  return r;
}

// Combat as it starts: GAMEDATA.TMP and CHARACTR.BAK taken away.
void takeTheCharacter(const console::FileStore& files) {
  files.remove(game::kGameDataFile);
  files.remove(game::kCharacterFile);
}

// A fight that was killed, crashed or ended with a status of its own: a key
// on its error screen goes back to the start menu, which offers the
// character as the next start would, and the game goes on with it.
TEST(FightError, AKeyGoesBackToTheMenuWithTheCharacterAsTheNextStartWouldOfferIt) {
  game::Character before = warrior();
  before.experience = 1200;
  struct Case {
    const char* what;
    bool fromTown;
    zuvav_testing::CombatPart combat;
    const char* ending;             // on the error screen
    std::string keys;               // from the error screen's key into the next fight
    std::vector<const char*> told;  // on the screens between the two fights
    float experience;               // of the character in the next fight
  };
  // In each script the space leaves the error screen and Enter continues from the menu. The case
  // with a newer save has a 1 between them, which answers the question of which character to take.
  const Case cases[] = {
      {"killed before it took the character", false, [](const console::FileStore&) { return stoppedBy(SIGKILL); },
       "(stopped by signal 9, Killed)", " \r", {"WAITING FOR THE NEXT FIGHT."}, 1200},
      {"killed after it took the character", false,
       [](const console::FileStore& files) {
         takeTheCharacter(files);
         return stoppedBy(SIGKILL);
       },
       "(stopped by signal 9, Killed)", " \r",
       {"THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END.", "ARWEN IS BACK AS BEFORE THAT FIGHT."}, 1200},
      {"crashed after a save, which the player takes", false,
       [](const console::FileStore& files) {
         takeTheCharacter(files);
         game::Character saved = warrior();
         saved.experience = 1500;
         files.replace(game::kSaveFile, game::saveFileContent(saved));
         // Both files were written moments ago, so their times are set by hand: the save comes 90
         // seconds after the kept copy. That order is what makes the launcher offer the save.
         writtenAt(files, zuvav::kKeptCharacterFile, 0);
         writtenAt(files, game::kSaveFile, 90);
         return stoppedBy(SIGSEGV);
       },
       "(stopped by signal 11, Segmentation fault)", " 1\r",
       {"THE GAME SAVED DURING THAT FIGHT", "ARWEN IS BACK AS SAVED DURING THAT FIGHT."}, 1500},
      {"ended with a status of its own after handing the character back", false,
       [](const console::FileStore& files) {
         // Calls the ordinary ending for what it writes and drops its result. OPTIONS.DAT then
         // says QUIT, but the status 3 returned below goes first: the launcher shows an error and
         // does not follow that step, while the character with 1300 experience is still used.
         combatEnding("QUIT", [](game::Character& c) { c.experience = 1300; })(files);
         return FakeRunner::ended(3, "Something went wrong\n");
       },
       "(exit status 3)", " \r", {"WAITING FOR THE NEXT FIGHT."}, 1300},
      {"killed on the way from the town: the menu, not the town", true,
       [](const console::FileStore& files) {
         takeTheCharacter(files);
         return stoppedBy(SIGKILL);
       },
       "(stopped by signal 9, Killed)", " \r", {"ARWEN IS BACK AS BEFORE THAT FIGHT."}, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(before);
    if (c.fromTown) f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
    f.runner.combatRuns = {c.combat, combatEnding("QUIT")};
    std::vector<std::string> between;  // every screen that waited for a key between the fights
    f.screen.onKeyWait([&](const console::Screen&) {
      // Keeps the screens that waited after the first fight and before the second. The first of
      // them is the error screen and the last the start menu; the question about a save may stand
      // between them.
      if (f.runner.combatCalls() == 1) between.push_back(f.dump());
    });
    // A character in town needs Enter to get there and L to leave for the fight; otherwise Enter
    // alone starts it. The run begins at the start menu, so the runner's calls are fights without
    // a title.
    EXPECT_EQ(f.run((c.fromTown ? "\rL" : "\r") + c.keys, Start{}), 0);
    ASSERT_EQ(f.runner.combatCalls(), 2u) << "the game went on";
    ASSERT_GE(between.size(), 2u);
    EXPECT_NE(between[0].find("COMBAT ENDED WITH AN ERROR"), std::string::npos) << between[0];
    EXPECT_NE(between[0].find(c.ending), std::string::npos) << between[0];
    EXPECT_NE(between.back().find("(C) CONTINUE"), std::string::npos) << "the start menu: " << between.back();
    std::string shown;
    // Starts at 1 to leave out the error screen. The texts that are looked for have to come from
    // the screens after it.
    for (std::size_t i = 1; i < between.size(); ++i) shown += between[i];
    for (const char* text : c.told) EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    game::Character handed;
    game::HandOff h;
    // The last call is the second fight. Its snapshot shows which character was really handed
    // over, whatever the menus said.
    game::readCharacterFile(f.runner.calls.back().files.at("CHARACTR.BAK"), handed, h);
    EXPECT_EQ(handed.experience, c.experience);
    EXPECT_TRUE(f.ended.report.empty()) << "the player saw the error and went on: " << f.ended.report;
  }
}

TEST(FightError, QuittingFromTheMenuAfterItIsAnOrdinaryQuitAndTouchesNothing) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  std::map<std::string, std::string> atTheError;
  f.runner.combatRuns = {[&](const console::FileStore&) {
    atTheError = folderContents(f.folder.path());
    return FakeRunner::ended(1, "File not found: VORNAL1.CFG\n");
  }};
  std::vector<std::string> headings;
  f.screen.onKeyWait([&](const console::Screen&) { headings.push_back(f.row(2)); });
  EXPECT_EQ(f.run("\r q"), 0);
  // Three waits: the start menu, the error screen and the start menu again, each answered by one
  // key of the script. An extra screen or a skipped one changes the count.
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_NE(headings[1].find("COMBAT ENDED WITH AN ERROR"), std::string::npos) << headings[1];
  EXPECT_NE(headings[2].find("VORNAL KEEPER"), std::string::npos) << headings[2];
  // The snapshot is from inside the failed fight, so neither the error screen, the way back to the
  // menu nor the quit may have changed a file since then.
  EXPECT_EQ(folderContents(f.folder.path()), atTheError);
  EXPECT_TRUE(f.ended.report.empty()) << f.ended.report;
  EXPECT_EQ(f.screen.keysLeft(), 0u);
}

TEST(Launcher, EveryOtherFailureOfAFightIsShownAndEndsTheLauncher) {
  struct Case {
    const char* what;
    zuvav_testing::CombatPart combat;
    const char* shown;
    bool earlierStep = false;  // an OPTIONS.DAT of an earlier fight is in the folder
  };
  const Case cases[] = {
      {"combat cannot be run",
       [](const console::FileStore&) {
         // The started mark is not set here, unlike in FakeRunner::ended, and the reason stands in
         // the error output. The launcher has to show that text.
         zuvav::RunResult r;
         r.errorOutput = "Cannot run /nowhere/combat: No such file or directory";
         return r;
       },
       "Cannot run /nowhere/combat"},
      {"combat names no next step",
       [](const console::FileStore&) { return FakeRunner::ended(0); }, "COMBAT LEFT NO CHARACTER"},
      {"combat names no next step; an earlier fight's is not taken for it",
       [](const console::FileStore&) { return FakeRunner::ended(0); }, "Left from an earlier fight: OPTIONS.DAT",
       true},
      {"combat names a step the launcher does not know",
       [](const console::FileStore& files) {
         files.replace(game::kOptionsFile, game::optionsContent("SHOP"));
         return FakeRunner::ended(0);
       },
       "OPTIONS.DAT holds SHOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    // The runner's part writes no OPTIONS.DAT, so after the fight this old one would be all there
    // is. Reading it as this fight's answer would turn the failure into an ordinary quit with
    // status 0.
    if (c.earlierStep) f.folder.write(game::kOptionsFile, "\"QUIT\"\r\n");
    f.runner.combatRuns = {c.combat};
    // The space answers the error screen, yet the status is still 1. After these failures a key
    // does not lead back to the menu, as it does when combat was killed or ended with a status of
    // its own.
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
  // The space is for the error screen. A living character waits in the folder, so the count of
  // fights below shows that the launcher did not simply go on to it.
  EXPECT_EQ(f.run(" "), 1);
  EXPECT_TRUE(f.shows("TITLE ENDED WITH AN ERROR")) << f.dump();
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(Launcher, AnUnreadableCharacterFileIsShownAndNotReplaced) {
  LauncherFixture f;
  f.folder.write(game::kCharacterFile, "\"ARWEN\"\r\n");
  EXPECT_EQ(f.run(" "), 1);
  EXPECT_TRUE(f.shows("A CHARACTER FILE CANNOT BE READ")) << f.dump();
  EXPECT_TRUE(f.shows("Input past end of file: CHARACTR.BAK")) << f.dump();
  // The damaged text has to survive byte for byte: the launcher neither repairs it nor starts a
  // new character over it.
  EXPECT_EQ(f.folder.read(game::kCharacterFile), "\"ARWEN\"\r\n");
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(Launcher, TakesTheScreenBackAfterEachProgram) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN"), combatEnding("QUIT")};
  EXPECT_EQ(f.run("\rL"), 0);
  for (const auto& call : f.runner.calls) EXPECT_FALSE(call.screenHeld) << call.program;
  // The screen is first taken for the menu, given up for the first fight, taken again for the town
  // and given up for the second. QUIT then ends the launcher without a screen, so there is no
  // third time.
  EXPECT_EQ(f.screen.takes(), 2) << "for the start menu and for the town";
}

TEST(Launcher, EndsQuietlyWhenNoKeyCanComeAnyMore) {
  LauncherFixture f;
  EXPECT_EQ(f.run(""), 0);
  EXPECT_TRUE(f.shows("(N) NEW CHARACTER"));
  EXPECT_TRUE(f.ended.report.empty());
}

}  // namespace

namespace {

// --- The town remembered ---

TEST(TownRemembered, AQuitInTheTownBringsTheNextStartBackToTheTown) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) { c.hp = 10; })};
  // Enter starts the fight, combat ends with TOWN, and q quits there. The mark in TOWN.DAT has to
  // outlive that quit, as the character file alone does not say where the character is.
  EXPECT_EQ(f.run("\rq", Start{}), 0);
  EXPECT_EQ(f.folder.read(zuvav::kTownFile), "\"TOWN\"\r\n");
  EXPECT_TRUE(zuvav::examineFolder(f.files).inTown);

  // The next start: the menu says so, and Enter leads to the town, not a fight.
  LauncherFixture g;
  // A new folder gets the two files and nothing else, so what the second start knows must come
  // from them and not from anything the first launcher held in memory.
  g.folder.write(game::kCharacterFile, f.folder.read(game::kCharacterFile));
  g.folder.write(zuvav::kTownFile, f.folder.read(zuvav::kTownFile));
  std::vector<std::string> headings;
  g.screen.onKeyWait([&](const console::Screen&) { headings.push_back(g.row(2)); });
  EXPECT_EQ(g.run("\rRq", Start{}), 0);
  EXPECT_EQ(g.runner.combatCalls(), 0u);
  // The waits are the menu, the town and the town again after the rest; q then answers the last
  // one. With no fight in the runner's list, a wrong turn into combat would also fail the test.
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_NE(headings[1].find("THE TOWN"), std::string::npos) << headings[1];
  EXPECT_EQ(g.characterIn().hp, g.characterIn().maxHp) << "the rest in the town was kept";
}

TEST(TownRemembered, LeavingTheTownForAFightForgetsIt) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("\rL", Start{}), 0);
  ASSERT_EQ(f.runner.combatCalls(), 1u);
  // The run starts at the menu, so call 0 is the fight. Were the mark still there when it started,
  // a fight that was cut off would bring the next start back to the town.
  EXPECT_FALSE(f.runner.calls[0].files.contains("TOWN.DAT")) << "gone before the fight starts";
  EXPECT_FALSE(zuvav::examineFolder(f.files).inTown);
}

TEST(TownRemembered, IsNotTakenForADeadOrAnotherCharacter) {
  LauncherFixture f;
  f.placeCharacter(dead(warrior()));
  f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
  // The mark is still in the folder, but a dead character overrules it.
  EXPECT_FALSE(zuvav::examineFolder(f.files).inTown);
  f.runner.combatRuns = {combatEnding("QUIT")};
  EXPECT_EQ(f.run("NBOB\r1" + kPast, Start{}), 0);
  EXPECT_EQ(f.runner.combatCalls(), 1u) << "a new character starts with a fight";
  // The mark belonged to the dead character. If it stayed, the next start would put BOB in a town
  // he has not been to.
  EXPECT_FALSE(f.folder.has(zuvav::kTownFile));
}

// --- Recovery that knows the save ---

struct CutOffFight {
  // The folder after a fight that was cut off and had saved: CHARACTR.KEP and the save are there,
  // CHARACTR.BAK is not. The two characters differ in experience, 1200 before the fight and 1500
  // in the save, so a test can tell which one was taken.
  LauncherFixture f;
  game::Character before = warrior();
  game::Character saved = warrior();
  // Both arguments are seconds after the test day began. Their order decides whether the save
  // counts as made during the fight: (0, 90) makes it the newer one, (90, 0) the older.
  CutOffFight(int keptAt, int savedAt) {
    before.experience = 1200;
    saved.experience = 1500;
    saved.gold = 900;
    f.placeCharacter(before, zuvav::kKeptCharacterFile);
    f.folder.write(game::kSaveFile, game::saveFileContent(saved));
    // The times are set after both files are written, because writing a file gives it the current
    // time.
    f.touch(zuvav::kKeptCharacterFile, keptAt);
    f.touch(game::kSaveFile, savedAt);
  }
};

TEST(Recovery, OffersTheSaveOfTheCutOffFightNewestFirstAndWritesNothingUntilChosen) {
  CutOffFight cut(0, 90);
  const auto filesBefore = folderContents(cut.f.folder.path());
  std::string offer;
  std::map<std::string, std::string> filesAtOffer;
  cut.f.screen.onKeyWait([&](const console::Screen&) {
    // Just the first wait is recorded, which is the offer itself, before any key has been read.
    if (offer.empty()) {
      offer = cut.f.dump();
      filesAtOffer = folderContents(cut.f.folder.path());
    }
  });
  cut.f.run("q", Start{});  // no choice: the menu waits behind the offer
  EXPECT_EQ(cut.f.row(7), zuvav_testing::framed("  (1) THE GAME SAVED DURING THAT FIGHT          ENTER")) << offer;
  EXPECT_EQ(cut.f.row(8), zuvav_testing::framed("      ARWEN THE WARRIOR, LEVEL 1, 1500 EXPERIENCE"));
  // The save was written 90 seconds after 10:30, at 10:31:30, and the screen shows whole minutes.
  // The fixture sets the time zone to UTC, without which the hour would depend on the machine.
  EXPECT_EQ(cut.f.row(9), zuvav_testing::framed("      SAVED 2026-12-24 10:31"));
  EXPECT_EQ(cut.f.row(10), zuvav_testing::framed("  (2) THE CHARACTER AS BEFORE THAT FIGHT"));
  EXPECT_EQ(cut.f.row(11), zuvav_testing::framed("      ARWEN THE WARRIOR, LEVEL 1, 1200 EXPERIENCE"));
  EXPECT_EQ(filesAtOffer, filesBefore);
  EXPECT_EQ(folderContents(cut.f.folder.path()), filesBefore) << "nothing written without a choice";
}

TEST(Recovery, TheChoiceDecidesWhichCopyFightsOn) {
  struct Case {
    const char* what;
    // Two answers are needed, as choosing a copy leads to the menu and not straight into the
    // fight. In the second case the first Enter takes the save and the second one continues.
    std::string keys;  // the choice, then Enter in the menu
    float experience;
  };
  const Case cases[] = {
      {"1 takes the save", "1\r", 1500},
      {"Enter takes the save, the newer", "\r\r", 1500},
      {"2 takes the copy before the fight", "2\r", 1200},
      {"Esc goes to the menu with the copy before the fight", "\x1b\r", 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CutOffFight cut(0, 90);
    cut.f.runner.combatRuns = {combatEnding("QUIT")};
    EXPECT_EQ(cut.f.run(c.keys, Start{}), 0);
    ASSERT_EQ(cut.f.runner.combatCalls(), 1u);
    EXPECT_EQ(cut.f.characterIn().experience, c.experience);
    EXPECT_TRUE(cut.f.folder.has(game::kSaveFile)) << "the save stays as it is";
  }
}

TEST(Recovery, AnOlderSaveIsNotOffered) {
  CutOffFight cut(90, 0);
  cut.f.runner.combatRuns = {combatEnding("QUIT")};
  // One Enter is enough here. If the older save were offered, that key would answer the offer and
  // no fight would follow.
  cut.f.run("\r", Start{});
  EXPECT_EQ(cut.f.characterIn().experience, 1200) << "Enter in the menu continues the kept copy";
  EXPECT_FALSE(cut.f.shows("THE GAME SAVED DURING THAT FIGHT"));
}

TEST(Recovery, ANewerSaveOfADeadCharacterIsNotOffered) {
  CutOffFight cut(0, 90);
  cut.saved.hp = 0;
  cut.f.folder.write(game::kSaveFile, game::saveFileContent(cut.saved));
  // Writing the save again gave it the current time. It is put back to 90 seconds, so that it is
  // newer than the kept copy and the death alone can be the reason for not offering it.
  cut.f.touch(game::kSaveFile, 90);
  EXPECT_FALSE(zuvav::examineFolder(cut.f.files).saveIsNewerThanKeptCopy());
}

// --- The launcher's own write failures ---

TEST(WriteFailures, InTheTownAreShownAndTheFilesStayWhole) {
  struct Case {
    const char* what;
    std::string keys;  // continue into the fight, then in the town
    std::string shown;
  };
  const Case cases[] = {
      {"resting", "\rRq", "THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:"},
      {"training", "\rTq", "THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& ch) {
      ch.hp = 10;
      ch.experience = 1000;
      ch.gold = zuvav::trainingPrice(1);  // training costs gold
    })};
    // Starts at 0 because the runner's part writes through the same store: a fault set from the
    // beginning would also stop the start of the fight and combat's own CHARACTR.BAK. The hook
    // switches it on at the first wait after the fight.
    int fault = 0;
    f.files.setWriteFault([&](std::string_view name) { return name == game::kCharacterFile ? fault : 0; });
    std::string said;
    f.screen.onKeyWait([&](const console::Screen&) {
      if (f.runner.combatCalls() == 1) fault = EIO;  // in the town
      // Two keys read means Enter and then R or T, so this is the town's screen right after the
      // failed write. It is kept here because q follows and the run goes on.
      if (f.screen.keysRead() == 2) said = f.dump();
    });
    EXPECT_EQ(f.run(c.keys, Start{}), 0);
    EXPECT_NE(said.find(c.shown), std::string::npos) << said;
    EXPECT_NE(said.find("Device I/O error: CHARACTR.BAK"), std::string::npos) << said;
    const game::Character kept = f.characterIn();
    // The rest or the training must not be half done: the file still has 10 hit points and level
    // 1, the values that combat wrote before the fault was on.
    EXPECT_EQ(kept.hp, 10) << "the file holds the character as combat left it";
    EXPECT_EQ(kept.level, 1);
    EXPECT_TRUE(f.ended.report.empty());
  }
}

TEST(WriteFailures, AFightThatCannotBeginGoesBackToWhereThePlayerWas) {
  struct Case {
    const char* what;
    bool fromTown;
    std::string keys;
    std::string failedFile;
    std::vector<std::string> headings;  // at each key wait
    bool recovered = false;  // only the copy kept before a fight that was cut off
  };
  // The headings at the three waits: the menu, the error and the menu again. The script answers
  // them with Enter, a space and Esc, and Esc in the menu ends the run with status 0.
  const std::vector<std::string> fromMenu = {"VORNAL KEEPER", "A FILE COULD NOT BE WRITTEN", "VORNAL KEEPER"};
  const Case cases[] = {
      {"from the menu, VORNAL1.CFG", false, "\r \x1b", "VORNAL1.CFG", fromMenu},
      {"from the menu, GAMEDATA.TMP", false, "\r \x1b", "GAMEDATA.TMP", fromMenu},
      {"from the menu, CHARACTR.BAK of a character recovered from the kept copy", false, "\r \x1b",
       "CHARACTR.BAK", fromMenu, true},
      {"from the town, the kept copy", true, "\rL q", "CHARACTR.KEP",
       {"VORNAL KEEPER", "THE TOWN", "A FILE COULD NOT BE WRITTEN", "THE TOWN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    // A recovered character exists in the kept copy alone. Its fight has to write CHARACTR.BAK
    // first, and that is the write which fails in this case.
    f.placeCharacter(warrior(), c.recovered ? zuvav::kKeptCharacterFile : game::kCharacterFile);
    if (c.fromTown) f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
    const auto before = folderContents(f.folder.path());
    const std::string failing = c.failedFile;
    f.files.setWriteFault([failing](std::string_view name) { return name == failing ? ENOSPC : 0; });
    std::vector<std::string> headings;
    f.screen.onKeyWait([&](const console::Screen&) { headings.push_back(f.row(2)); });
    EXPECT_EQ(f.run(c.keys, Start{}), 0);
    EXPECT_EQ(f.runner.combatCalls(), 0u);
    ASSERT_EQ(headings.size(), c.headings.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
      EXPECT_NE(headings[i].find(c.headings[i]), std::string::npos) << i << ": " << headings[i];
    }
    // No key may be left over: each of them was answered by the screen it was meant for, so the
    // launcher did not end early.
    EXPECT_EQ(f.screen.keysLeft(), 0u);
    if (c.recovered) {
      EXPECT_FALSE(f.folder.has(game::kCharacterFile)) << "no half CHARACTR.BAK";
      EXPECT_EQ(folderContents(f.folder.path()).at("CHARACTR.KEP"), before.at("CHARACTR.KEP"));
      // The checks below read CHARACTR.BAK, which rightly does not exist for a recovered
      // character, so this case ends here.
      continue;
    }
    EXPECT_EQ(f.characterIn(), warrior()) << "CHARACTR.BAK whole";
    if (!c.fromTown) {
      EXPECT_EQ(folderContents(f.folder.path()).at("CHARACTR.BAK"), before.at("CHARACTR.BAK"));
    }
  }
}

TEST(WriteFailures, TheTownMarkThatCannotBeWrittenIsSaidAndTheTownStillWorks) {
  LauncherFixture f;
  f.placeCharacter(warrior());
  // Just the mark fails. The character can still be written, so the town has to go on working and
  // the rest must reach the file.
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kTownFile ? EROFS : 0; });
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) { c.hp = 10; })};
  f.run("\rRq", Start{});
  EXPECT_EQ(f.characterIn().hp, f.characterIn().maxHp) << "the rest was written";
  // A second run without further keys stops at the town's first screen, where the warning can be
  // read; the first run has already gone past it.
  LauncherFixture g;
  g.placeCharacter(warrior());
  g.files.setWriteFault([](std::string_view name) { return name == zuvav::kTownFile ? EROFS : 0; });
  g.runner.combatRuns = {combatEnding("TOWN")};
  g.run("\r", Start{});
  EXPECT_TRUE(g.shows("THE NEXT START CANNOT KNOW THE CHARACTER IS IN TOWN:")) << g.dump();
  EXPECT_TRUE(g.shows("Disk is read-only: TOWN.DAT")) << g.dump();
}

// --- The title's ending ---

TEST(Title, EndedByASignalFromThePlayerEndsTheGameQuietly) {
  const std::pair<int, const char*> cases[] = {
      {SIGINT, "Ctrl-C"}, {SIGHUP, "a hang-up"}, {SIGTERM, "a termination"}, {SIGQUIT, "Ctrl-\\"}};
  for (const auto& [signal, what] : cases) {
    SCOPED_TRACE(what);
    LauncherFixture f;
    f.placeCharacter(warrior());
    const auto before = folderContents(f.folder.path());
    // The result still has exit status 0 and no error text; the signal alone is changed. It has to
    // decide the outcome, or the launcher would take this for a title that ended normally and open
    // its menu.
    f.runner.titleResult.signal = signal;
    EXPECT_EQ(f.run("\r"), 0);
    EXPECT_EQ(f.runner.calls.size(), 1u) << "nothing after the title";
    // The Enter given to the run is still unread, which shows that the launcher did not wait for a
    // key after the title. With a living character in the folder, that key would have started a
    // fight.
    EXPECT_EQ(f.screen.keysRead(), 0u) << "no screen of the launcher";
    EXPECT_TRUE(f.ended.report.empty());
    EXPECT_EQ(folderContents(f.folder.path()), before);
  }
  LauncherFixture killed;
  // SIGKILL is not something a player sends from the keyboard, nor one of the four signals above,
  // so it takes the error path: a screen, and status 1.
  killed.runner.titleResult.signal = SIGKILL;
  EXPECT_EQ(killed.run(" "), 1) << "any other signal is an error";
  EXPECT_TRUE(killed.shows("TITLE ENDED WITH AN ERROR")) << killed.dump();
}

}  // namespace
