// The start menu: what it shows of the folder, the choices it offers and
// their keys, and the questions before a living character is replaced or
// goes back to its own saved game.
#include <gtest/gtest.h>

#include "framed_row.h"
#include "game/handoff_files.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/hall_of_fame.h"

namespace {

using zuvav::Found;
using zuvav::stages::Start;
using zuvav_testing::combatEnding;
using zuvav_testing::framed;
using zuvav_testing::LauncherFixture;
// Kept as a std::string so that a literal with the keys for name and class can be joined to it
// with +.
const std::string kPast(zuvav_testing::kPastTheFightRules);  // past the rules of a fight

game::Character ofClass(std::string name, std::string_view code) {
  return zuvav::newCharacter(name, *game::findClass(code));
}

// Level, experience and gold are the figures that the questions and the hall of fame records below
// spell out. Each call builds an equal character, so tests compare the file with a fresh veteran()
// to show that nothing was changed.
game::Character veteran() {
  game::Character c = ofClass("ARWEN", "1");
  c.level = 3;
  c.experience = 4500;
  c.gold = 12000;
  c.hp = 5000;
  return c;
}

// The menu as the first key wait shows it.
struct FirstMenu {
  // The hook keeps references to this object and to the fixture, so both must live until the run
  // is over. An empty text marks that nothing has been taken yet; later waits, on whatever screen,
  // leave the first menu as it was.
  void watch(LauncherFixture& f) {
    f.screen.onKeyWait([&](const console::Screen&) {
      if (text.empty()) {
        text = f.dump();
        for (int r = 1; r <= 23; ++r) rows.push_back(f.row(r));
      }
    });
  }
  // Rows count from 1 as on the screen, the vector from 0. at() throws if no key wait ever came,
  // instead of reading past the end.
  std::string row(int r) const { return rows.at(r - 1); }
  std::string text;
  std::vector<std::string> rows;
};

TEST(StartMenu, ShowsTheCharacterTheSaveAndOnlyTheChoicesThereAre) {
  struct Case {
    const char* what;
    bool character;   // a living CHARACTR.BAK
    bool dead;        // a dead one instead
    bool inTown;      // TOWN.DAT beside it
    bool save;        // VORNAL1.SAV
    std::vector<std::string> status;  // rows 5 on
    std::vector<std::string> choices;  // rows 11 on
  };
  const Case cases[] = {
      {"a fresh folder", false, false, false, false,
       {"THERE IS NO CHARACTER IN THIS GAME YET."},
       {"(N) NEW CHARACTER", "(H) HOW TO PLAY        ?", "(F) HALL OF FAME", "(Q) QUIT               ESC"}},
      {"a character waiting for its next fight and a save", true, false, false, true,
       {"ARWEN THE WARRIOR, LEVEL 3 (ADEPT), HP 5000 / 12000.", "WAITING FOR THE NEXT FIGHT.",
        "THE SAVED GAME: ARWEN, LEVEL 3, SAVED 2026-12-24 10:31."},
       {"(C) CONTINUE           ENTER", "(L) LOAD THE SAVED GAME", "(N) NEW CHARACTER", "(H) HOW TO PLAY        ?",
        "(F) HALL OF FAME", "(Q) QUIT               ESC"}},
      {"a character resting in the town", true, false, true, false,
       {"ARWEN THE WARRIOR, LEVEL 3 (ADEPT), HP 5000 / 12000.", "RESTING IN THE TOWN."},
       {"(C) CONTINUE           ENTER", "(N) NEW CHARACTER", "(H) HOW TO PLAY        ?", "(F) HALL OF FAME",
        "(Q) QUIT               ESC"}},
      {"a dead character", false, true, false, false,
       {"ARWEN THE WARRIOR HAS BEEN KILLED.", "THE QUEST CAN BEGIN AGAIN WITH A NEW CHARACTER."},
       {"(N) NEW CHARACTER", "(H) HOW TO PLAY        ?", "(F) HALL OF FAME", "(Q) QUIT               ESC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    // One character serves all the cases: dead only lowers its HP below 0, and a case with neither
    // character nor dead leaves the folder without it.
    game::Character character = veteran();
    if (c.dead) character.hp = -3;
    if (c.character || c.dead) f.placeCharacter(character);
    if (c.inTown) f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
    if (c.save) {
      f.folder.write(game::kSaveFile, game::saveFileContent(character));
      // The status line prints the time of the save file, so the time has to be set for the row to
      // match 10:31.
      f.touch(game::kSaveFile, 60);
    }
    FirstMenu menu;
    menu.watch(f);
    EXPECT_EQ(f.run("q", Start{}), 0);
    EXPECT_EQ(menu.row(2), framed(std::string(30, ' ') + "VORNAL KEEPER")) << menu.text;
    for (std::size_t i = 0; i < c.status.size(); ++i) {
      EXPECT_EQ(menu.row(5 + static_cast<int>(i)), framed("  " + c.status[i])) << menu.text;
    }
    for (std::size_t i = 0; i < c.choices.size(); ++i) {
      EXPECT_EQ(menu.row(11 + static_cast<int>(i)), framed("  " + c.choices[i])) << menu.text;
    }
    // The row after the last choice must be blank: row 15 for the four choices of a fresh folder,
    // row 17 for the six with a character and a save.
    EXPECT_EQ(menu.row(11 + static_cast<int>(c.choices.size())), framed("")) << "no other choice";
    // Only the first 40 characters of the path are looked for, so a long temporary path does not
    // have to fit the row whole.
    EXPECT_NE(menu.row(22).find("GAME FOLDER: " + f.folder.path().string().substr(0, 40)), std::string::npos);
    EXPECT_EQ(f.runner.combatCalls(), 0u);
  }
}

// Keys that name a choice that is not there, or no choice, are passed over.
// A host names each player's folder, so that the player never sees the
// host's paths.
TEST(StartMenu, NamesTheFolderAsTheLauncherWasToldToShowIt) {
  LauncherFixture f;
  // Once this name is set, row 22 shows it in the place where the test above finds the path.
  f.launcher.folderName = "Alda";
  FirstMenu menu;
  menu.watch(f);
  EXPECT_EQ(f.run("q", Start{}), 0);
  EXPECT_EQ(menu.row(22), framed("  GAME FOLDER: Alda")) << menu.text;
  // The whole screen is searched, not only row 22, since the path must not turn up anywhere on it.
  EXPECT_EQ(menu.text.find(f.folder.path().string()), std::string::npos) << menu.text;
}

TEST(StartMenu, EachKeyLeadsToItsChoiceAndOthersAreIgnored) {
  struct Case {
    const char* what;
    std::string keys;
    bool fights;  // the living character went into a fight
  };
  // The case with keys of no choice has no key that quits: the run ends when the keys run out, and
  // that still has to return 0 without a fight.
  const Case cases[] = {
      {"Enter continues", "\r", true},
      {"c continues", "c", true},
      {"q quits", "q", false},
      {"Esc quits", "\x1b", false},
      {"keys of no choice change nothing", "xz9 \t", false},
      {"h shows the help, Esc goes back to the menu, then Enter", "h\x1b\r", true},
      {"? shows the help too", "?\x1b\r", true},
      {"f shows the hall of fame, any key goes back", "f \r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(veteran());
    // An ending is queued for every case, also for those that must not fight, so that a fight
    // started by mistake shows up in the count of calls.
    f.runner.combatRuns = {combatEnding("QUIT")};
    EXPECT_EQ(f.run(c.keys, Start{}), 0);
    EXPECT_EQ(f.runner.combatCalls(), c.fights ? 1u : 0u);
    EXPECT_EQ(f.characterIn(), veteran()) << "nothing replaced";
    // Together with the return value this shows that each key was really taken, also those that
    // change nothing.
    EXPECT_EQ(f.screen.keysLeft(), 0u);
  }
}

TEST(StartMenu, TellsOfADeathForAsLongAsTheDeadCharacterIsThere) {
  LauncherFixture f;
  game::Character gone = veteran();
  gone.hp = -3;
  f.placeCharacter(gone);
  std::vector<std::string> deathRows;
  f.screen.onKeyWait([&](const console::Screen&) {
    // The hook also runs on the help and on the hall of fame, where row 5 means something else;
    // the heading in row 2 picks out the menu.
    if (f.row(2).find("VORNAL KEEPER") != std::string::npos) deathRows.push_back(f.row(5));
  });
  // The literal is split because F is a hex digit and would otherwise be taken into the escape for
  // Esc. The space is the key that leaves the hall of fame, and q is read from the third menu.
  f.run("h\x1b" "F q", Start{});
  ASSERT_EQ(deathRows.size(), 3u) << "the menu, after the help, after the hall of fame";
  for (const std::string& row : deathRows) EXPECT_EQ(row, framed("  ARWEN THE WARRIOR HAS BEEN KILLED."));
}

TEST(StartMenu, HelpAndHallOfFameComeBackToTheMenu) {
  LauncherFixture f;
  f.placeCharacter(veteran());
  std::vector<std::string> headings;
  f.screen.onKeyWait([&](const console::Screen&) { headings.push_back(f.row(2)); });
  // Four keys give five headings: the hook also runs at the last wait, when no key is left, and
  // that is how the menu after the hall of fame is seen.
  f.run("h\x1b" "F ", Start{});
  const char* expected[] = {"VORNAL KEEPER", "HOW TO PLAY", "VORNAL KEEPER", "HALL OF FAME", "VORNAL KEEPER"};
  ASSERT_EQ(headings.size(), std::size(expected));
  for (std::size_t i = 0; i < headings.size(); ++i) {
    EXPECT_NE(headings[i].find(expected[i]), std::string::npos) << i << ": " << headings[i];
  }
}

// Replacing a living character asks first and names what is lost; only a
// yes that is carried through replaces it, and the old one enters the hall.
TEST(StartMenu, ReplacingALivingCharacterAsksAndRecordsTheOneGivenUp) {
  struct Case {
    const char* what;
    std::string keys;
    bool replaced;
  };
  // BOB, Enter and 4 answer the questions for name and class, and kPast leads on into the fight.
  // With Esc on the name screen the yes has already been given, yet the old character must still
  // be there and the hall empty.
  const Case cases[] = {
      {"a new character, confirmed with y", "NyBOB\r4" + kPast, true},
      {"a new character, confirmed with Y", "NYBOB\r4" + kPast, true},
      {"n goes back to the menu", "Nnq", false},
      {"Esc goes back to the menu", "N\x1bq", false},
      {"other keys wait for an answer", "Nx\rnq", false},
      {"Esc from the name screen keeps the old character", "Ny\x1bq", false},
      {"the saved game loaded over it, confirmed", "Ly", true},
      {"the saved game, refused", "Lnq", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    f.placeCharacter(veteran());
    // The save is of another name and class, so loading it counts as replacing ARWEN and asks the
    // same question as a new character does.
    game::Character saved = ofClass("CAROL", "2");
    f.folder.write(game::kSaveFile, game::saveFileContent(saved));
    f.runner.combatRuns = {combatEnding("QUIT")};
    std::string question;
    f.screen.onKeyWait([&](const console::Screen&) {
      // Only the first question is kept. In the case with other keys it is still on the screen at
      // the later waits.
      if (question.empty() && f.shows("REPLACE ARWEN? (Y/N)")) question = f.dump();
    });
    EXPECT_EQ(f.run(c.keys, Start{}), 0);
    EXPECT_NE(question.find("LOST: ARWEN THE WARRIOR, LEVEL 3,"), std::string::npos) << question;
    EXPECT_NE(question.find("WITH 4500 EXPERIENCE AND 12000 GOLD."), std::string::npos) << question;
    const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
    if (c.replaced) {
      EXPECT_EQ(f.runner.combatCalls(), 1u);
      // The new name is BOB or CAROL depending on the case, so only the absence of the old one is
      // checked.
      EXPECT_NE(f.characterIn().name, "ARWEN");
      ASSERT_EQ(hall.records.size(), 1u);
      // Supplies the weapon and the attributes for the record, which come from newCharacter and
      // are not spelled out in this test.
      const game::Character given = veteran();
      EXPECT_EQ(hall.records[0], (zuvav::Record{"ARWEN", "WARRIOR", 3, 4500, 12000, "2026-12-24", "RETIRED", "ADEPT", true,
                                                given.weaponName, given.weaponAttack, given.strength,
                                                given.intelligence, given.agility, given.luck}));
    } else {
      EXPECT_EQ(f.runner.combatCalls(), 0u);
      EXPECT_EQ(f.characterIn(), veteran());
      EXPECT_TRUE(hall.records.empty());
    }
  }
}

// Loading the saved game of the character in play (the same name and class)
// takes it back to where it was saved and gives nobody up: the hall of fame
// gains nothing, however often it is done. A save of any other character
// replaces the one in play, which retires once.
TEST(StartMenu, LoadingTheCharacterInPlayRecordsNothingAndAnotherRetiresOnce) {
  // Two saves of the same name and class as the character in play: one behind it, with 1000
  // experience against 4500, and one ahead of it with 6000. Which of the two is further on must
  // make no difference to the hall of fame.
  game::Character behind = veteran();
  behind.level = 2;
  behind.experience = 1000;
  behind.gold = 50;
  game::Character ahead = veteran();
  ahead.experience = 6000;
  struct Case {
    const char* what;
    game::Character saved;
    bool recovered;        // the character in play is the copy kept before a fight that was cut off
    const char* question;  // the heading of the first load's question
    std::size_t records;   // after three loads in three starts
  };
  const Case cases[] = {
      {"its own save, behind it", behind, false, "GO BACK TO THE SAVED GAME?", 0},
      {"its own save, ahead of it", ahead, false, "GO BACK TO THE SAVED GAME?", 0},
      {"its own save, the character in play recovered", behind, true, "GO BACK TO THE SAVED GAME?", 0},
      {"a save of another character", ofClass("CAROL", "1"), false, "REPLACE THE CHARACTER?", 1},
      {"a save of a character of the same name and another class", ofClass("ARWEN", "2"), false,
       "REPLACE THE CHARACTER?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherFixture f;
    // In the recovered case there is no CHARACTR.BAK at all, only the kept copy, and the start has
    // to find the character in play from that.
    f.placeCharacter(veteran(), c.recovered ? zuvav::kKeptCharacterFile : game::kCharacterFile);
    f.folder.write(game::kSaveFile, game::saveFileContent(c.saved));
    if (c.recovered) {  // the save is older than the copy: no choice at the start
      // A larger number is a later time, so the copy at 90 is newer than the save at 0.
      f.touch(zuvav::kKeptCharacterFile, 90);
      f.touch(game::kSaveFile, 0);
    }
    f.runner.combatRuns = {combatEnding("QUIT"), combatEnding("QUIT"), combatEnding("QUIT")};
    std::vector<std::string> questions;  // the heading after each L
    f.screen.onKeyWait([&](const console::Screen&) {
      // Each start reads two keys, L and y, so an odd count is the wait between them, with the
      // question on the screen.
      if (f.screen.keysRead() % 2 == 1) questions.push_back(f.row(2));
    });
    // The three starts share one folder, so each finds what the one before has left. After the
    // first load the character in play is the saved one, which is why a stranger's save can retire
    // ARWEN only once.
    for (int start = 0; start < 3; ++start) EXPECT_EQ(f.run("Ly", Start{}), 0);
    ASSERT_EQ(f.runner.combatCalls(), 3u);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_NE(questions[0].find(c.question), std::string::npos) << questions[0];
    for (std::size_t i = 1; i < questions.size(); ++i) {
      EXPECT_NE(questions[i].find("GO BACK TO THE SAVED GAME?"), std::string::npos)
          << "the loaded character is the one in play now: " << questions[i];
    }
    // Every fight must have been given the saved character, not the one that was in play before
    // the load.
    for (const zuvav_testing::Call& call : f.runner.calls) {
      game::Character handed;
      game::HandOff h;
      game::readCharacterFile(call.files.at("CHARACTR.BAK"), handed, h);
      EXPECT_EQ(handed, c.saved);
    }
    const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
    ASSERT_EQ(hall.records.size(), c.records);
    if (c.records == 1) {
      // The single record must hold the figures of the character given up, 4500 experience and
      // 12000 gold, and not those of the save that took its place.
      const game::Character given = veteran();
      EXPECT_EQ(hall.records[0], (zuvav::Record{"ARWEN", "WARRIOR", 3, 4500, 12000, "2026-12-24", "RETIRED", "ADEPT", true,
                                                given.weaponName, given.weaponAttack, given.strength,
                                                given.intelligence, given.agility, given.luck}));
    }
  }
}

TEST(StartMenu, GoingBackToItsOwnSaveSaysWhatChangesAndNOrEscKeepsTheCharacter) {
  game::Character saved = veteran();
  saved.level = 2;
  saved.experience = 1000;
  saved.gold = 50;
  // In the last string, ? opens the help over the question and Esc closes it; the n after that
  // must still answer the question.
  for (const std::string keys : {"Lnq", "L\x1bq", "L?\x1bnq"}) {
    SCOPED_TRACE(keys);
    LauncherFixture f;
    f.placeCharacter(veteran());
    f.folder.write(game::kSaveFile, game::saveFileContent(saved));
    std::vector<std::string> question;
    f.screen.onKeyWait([&](const console::Screen&) {
      // The guard matters after the help, when the question is on the screen again: a second pass
      // would add another 23 rows and break the size check.
      if (question.empty() && f.shows("LOAD THE SAVED GAME OF ARWEN? (Y/N)")) {
        for (int r = 1; r <= 23; ++r) question.push_back(f.row(r));
      }
    });
    EXPECT_EQ(f.run(keys, Start{}), 0);
    ASSERT_EQ(question.size(), 23u);
    const char* expected[] = {"  ARWEN GOES ON FROM THE SAVED GAME:",
                              "  AS SAVED: ARWEN THE WARRIOR, LEVEL 2,",
                              "  WITH 1000 EXPERIENCE AND 50 GOLD.",
                              "  NOW: ARWEN THE WARRIOR, LEVEL 3,",
                              "  WITH 4500 EXPERIENCE AND 12000 GOLD.",
                              "  THE SAME CHARACTER GOES ON: THE HALL OF FAME RECORDS NOTHING."};
    // Index 5 is row 6, since the rows were stored from row 1 on; the six lines fill rows 6 to 11,
    // and the question stands in row 13.
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(question[5 + i], framed(expected[i]));
    EXPECT_EQ(question[12], framed("  LOAD THE SAVED GAME OF ARWEN? (Y/N)"));
    EXPECT_EQ(f.runner.combatCalls(), 0u);
    EXPECT_EQ(f.characterIn(), veteran());
    EXPECT_TRUE(zuvav::loadHallOfFame(f.files).records.empty());
    EXPECT_EQ(f.screen.keysLeft(), 0u);
  }
}

TEST(StartMenu, NoQuestionWhenNothingLivingIsReplaced) {
  for (const bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "a dead character" : "no character");
    LauncherFixture f;
    if (dead) {
      game::Character gone = veteran();
      // Exactly 0 is the limit and already counts as dead.
      gone.hp = 0;
      f.placeCharacter(gone);
    }
    f.runner.combatRuns = {combatEnding("QUIT")};
    // There is no y after N. If a question came up, B, O and B would go to it instead of the name
    // screen, and BOB would not be created.
    EXPECT_EQ(f.run("NBOB\r4" + kPast, Start{}), 0);
    EXPECT_EQ(f.characterIn(), ofClass("BOB", "4"));
    EXPECT_TRUE(zuvav::loadHallOfFame(f.files).records.empty()) << "a death is recorded when it happens, once";
  }
}

// A save whose HP are 0 or below is as dead as a dead CHARACTR.BAK.
TEST(StartMenu, ASavedGameOfADeadCharacterIsNotLoaded) {
  for (const float hp : {0.0f, -250.0f}) {
    SCOPED_TRACE(hp);
    LauncherFixture f;
    game::Character saved = veteran();
    saved.hp = hp;
    f.folder.write(game::kSaveFile, game::saveFileContent(saved));
    // L is the only key, so the run ends with the refusal still on the screen, and the checks
    // below read it from there.
    f.run("L", Start{});
    EXPECT_EQ(f.runner.combatCalls(), 0u) << "no fight for a dead character";
    EXPECT_TRUE(f.shows("THE SAVED GAME: ARWEN, KILLED")) << f.dump();
    EXPECT_TRUE(f.shows("THE SAVED GAME HOLDS A DEAD CHARACTER:")) << f.dump();
    EXPECT_TRUE(f.shows("ARWEN THE WARRIOR HAS BEEN KILLED.")) << f.dump();
    // No character was placed, so a CHARACTR.BAK found here could only have come from loading the
    // save.
    EXPECT_FALSE(f.folder.has(game::kCharacterFile)) << "nothing written";
  }
}

TEST(StartMenu, ShowsTheBestOfTheHallOfFameBestFirst) {
  LauncherFixture f;
  // Added out of order, and one more than the menu has rows for: by experience 9000, 1200 and 100
  // take rows 19 to 21, and LOWEST with 20 is left out, as row 22 belongs to the game folder.
  const zuvav::Record records[] = {
      {"LOW", "ROGUE", 1, 100, 5, "2026-12-01", "KILLED", "NOVICE"},
      {"HIGH", "WARRIOR", 4, 9000, 50000, "2026-12-02", "RETIRED", "ADEPT"},
      {"MIDDLE", "SORCERER", 2, 1200, 700, "2026-12-03", "KILLED", "NOVICE"},
      {"LOWEST", "ROGUE", 1, 20, 0, "2026-12-04", "KILLED", "NOVICE"},
  };
  for (const zuvav::Record& r : records) zuvav::addRecord(f.files, r);
  // The menu is still on the screen model after q, so its rows can be read once the run is over.
  f.run("q", Start{});
  EXPECT_EQ(f.row(17), framed("  THE BEST OF THE HALL OF FAME:"));
  EXPECT_EQ(f.row(18), framed("  NAME                 CLASS       LV RANK       EXP. FATE"));
  EXPECT_EQ(f.row(19), framed("  HIGH                 WARRIOR      4 ADEPT      9000 RETIRED"));
  EXPECT_EQ(f.row(20), framed("  MIDDLE               SORCERER     2 NOVICE     1200 KILLED"));
  EXPECT_EQ(f.row(21), framed("  LOW                  ROGUE        1 NOVICE      100 KILLED"));
}

}  // namespace
