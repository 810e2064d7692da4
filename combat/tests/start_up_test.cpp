// Start-up: the launch token, the screen mode, and taking over the
// character from the hand-off files.
#include <gtest/gtest.h>

#include "combat/game_loop.h"
#include "combat/start_up.h"
#include "combat_fixture.h"
#include "console/files.h"
#include "console/text.h"

namespace {

using combat::Step;
using testing_support::CombatFixture;
using testing_support::sampleCharacter;
using testing_support::sampleHandOff;

// Each test runs on a console and folder supplied by CombatFixture. writeFiles lays out the
// hand-off files, startUp or runCombat consumes them, and the checks then look at the game state,
// at the files left behind and at what reached the screen or the plain output.
class StartUp : public ::testing::Test, protected CombatFixture {
 protected:
  // Character and hand-off are blanked, so values found in them after start-up can only have come
  // from the files.
  StartUp() {
    game.character = {};
    game.handOff = {};
  }
  // Files as a launcher leaves them; GAMEDATA.TMP carries other switches than
  // CHARACTR.BAK, to show which count.
  void writeFiles(const std::string& videoChoice = "2") {
    combat::HandOff handOff = sampleHandOff();
    handOff.videoChoice = videoChoice;
    writeHandOffFiles(sampleCharacter(), handOff);
    // writeHandOffFiles has already written GAMEDATA.TMP with the same values as CHARACTR.BAK.
    // This second write replaces it with differing ones, so a test can tell which file won.
    combat::HandOff other = handOff;
    other.separatorText = "|";
    other.gameText3 = "FROM GAMEDATA";
    other.switches.fill("ON");
    folder.write(combat::kGameDataFile, combat::gameDataContent(other));
  }
  // Joins the contents of the three files into one string. A missing file leaves a marker, so a
  // deletion shows up in a comparison just as a changed byte does.
  std::string snapshot() const {
    std::string all;
    for (const auto name : {combat::kConfigFile, combat::kGameDataFile, combat::kCharacterFile}) {
      all += folder.has(name) ? folder.read(name) : "<missing>";
      all += '|';
    }
    return all;
  }
};

TEST_F(StartUp, RefusesWithoutTheTokenTouchingNoFile) {
  writeFiles();
  const std::string before = snapshot();
  // No token, another word, a trailing blank and a trailing argument: the match is exact at the
  // end of the line, although blanks in front are accepted.
  for (const char* line : {"", "/KV_TITLE", "/KV_COMBAT ", "/KV_COMBAT X"}) {
    EXPECT_EQ(combat::runCombat(game, line), 0) << line;
  }
  // The output adds up over the four calls, one line for each refusal. It goes out as plain text
  // because the screen is not taken yet.
  EXPECT_EQ(keys.plainOutput(),
                                    "PLEASE TYPE 'ZUVAV' TO BEGIN\nPLEASE TYPE 'ZUVAV' TO BEGIN\n"
                                    "PLEASE TYPE 'ZUVAV' TO BEGIN\nPLEASE TYPE 'ZUVAV' TO BEGIN\n");
  EXPECT_FALSE(keys.screenTaken());
  EXPECT_EQ(snapshot(), before);
}

TEST_F(StartUp, TheTokenInLowerCaseOrAfterBlanksIsAccepted) {
  for (const char* argument : {"/kv_combat", "   /Kv_Combat"}) {
    // A successful start deletes two of the files, so they are written again for each argument.
    writeFiles();
    const char* argv[] = {"combat", argument};
    EXPECT_EQ(combat::startUp(game, console::commandLine(2, argv)), Step::EncounterStart) << argument;
  }
}

TEST_F(StartUp, TakesOverTheCharacterAndDeletesBothHandOffFiles) {
  writeFiles();
  EXPECT_EQ(combat::startUp(game, "/KV_COMBAT"), Step::EncounterStart);
  EXPECT_EQ(game.character, sampleCharacter());
  EXPECT_EQ(game.handOff.cfgText1, "VORNAL");
  EXPECT_EQ(game.handOff.cfgText3, "1.01");
  EXPECT_EQ(game.handOff.gameText2, "G2");
  EXPECT_EQ(game.handOff.gameText4, "G4");
  // CHARACTR.BAK is read after GAMEDATA.TMP: its texts and switches count.
  EXPECT_EQ(game.handOff.separatorText, "/");
  EXPECT_EQ(game.handOff.gameText3, "G3");
  // GAMEDATA.TMP had every switch ON, so an unset first switch must come from CHARACTR.BAK.
  EXPECT_FALSE(game.handOff.on(1));
  EXPECT_EQ(game.enemy, combat::Enemy{});
  EXPECT_TRUE(folder.has(combat::kConfigFile));
  EXPECT_FALSE(folder.has(combat::kGameDataFile));
  EXPECT_FALSE(folder.has(combat::kCharacterFile));
  EXPECT_TRUE(keys.screenTaken());
  EXPECT_EQ(testing_support::trimmedRow(screen(), 1), "");
  EXPECT_EQ(keys.keysRead(), 0u);
  EXPECT_EQ(draws->taken() + draws->reseeds(), 0u);  // start-up takes no draw
}

TEST_F(StartUp, VideoChoiceSelectsTheScreenMode) {
  // Only the exact text "1" gives 30 rows. "12" and " 1" fall back to 25, so the choice is
  // compared as text and not read as a number.
  const std::pair<const char*, int> cases[] = {{"1", 30}, {"2", 25}, {"0", 25}, {"12", 25}, {"", 25}, {" 1", 25}};
  for (const auto& [choice, rows] : cases) {
    CombatFixture fresh;
    combat::HandOff handOff = sampleHandOff();
    handOff.videoChoice = choice;
    fresh.writeHandOffFiles(sampleCharacter(), handOff);
    EXPECT_EQ(combat::startUp(fresh.game, "/KV_COMBAT"), Step::EncounterStart);
    EXPECT_EQ(fresh.screen().rows(), rows) << '"' << choice << '"';
  }
}

TEST_F(StartUp, AMissingOrBrokenFileIsFatalAndDeletesNothingUnread) {
  struct Case {
    const char* name;
    std::string_view broken;
    const char* content;  // nullptr: the file is missing
    const char* message;
  };
  // Items are counted from 1 across line ends: in "A", "B", x1 the bad number is item 3. With a
  // valid 1 in its place the input ends at item 4.
  const Case cases[] = {
      {"no configuration", combat::kConfigFile, nullptr, "File not found: VORNAL1.CFG"},
      {"short configuration", combat::kConfigFile, "\"A\",\"1\"\r\n", "Input past end of file: VORNAL1.CFG, item 3"},
      {"no game data", combat::kGameDataFile, nullptr, "File not found: GAMEDATA.TMP"},
      {"no character", combat::kCharacterFile, nullptr, "File not found: CHARACTR.BAK"},
      {"bad number", combat::kCharacterFile, "\"A\"\r\n\"B\",x1\r\n", "Bad number: CHARACTR.BAK, item 3 \"x1\""},
      {"short character", combat::kCharacterFile, "\"A\"\r\n\"B\",1\r\n", "Input past end of file: CHARACTR.BAK, item 4"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps files and screen state of one failure out of the next.
    CombatFixture fresh;
    fresh.writeHandOffFiles(sampleCharacter(), sampleHandOff());
    if (c.content == nullptr) {
      fresh.files.remove(c.broken);
    } else {
      fresh.folder.write(c.broken, c.content);
    }
    try {
      combat::startUp(fresh.game, "/KV_COMBAT");
      // Reached only when startUp returns normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const console::FatalError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.name;
    }
    // Every file that is still there was not consumed.
    for (const auto name : {combat::kConfigFile, combat::kGameDataFile, combat::kCharacterFile}) {
      // Only a file the case itself removed may be absent. A bad CHARACTR.BAK must also leave
      // GAMEDATA.TMP in place, although that one was read first: deleting waits until both have
      // been read.
      if (name != c.broken || c.content != nullptr) {
        EXPECT_TRUE(fresh.folder.has(name)) << c.name << " " << name;
      }
    }
  }
}

}  // namespace
