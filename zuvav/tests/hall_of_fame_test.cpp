// The hall of fame: its file written and read back, a damaged file read as
// far as it can be, the order best first, the table, and the records the
// launcher adds when a character dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "framed_row.h"
#include "game/handoff_files.h"
#include "game/item_format.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/game_folder.h"
#include "zuvav/hall_of_fame.h"
#include "zuvav/pending_records.h"

namespace {

using zuvav::Record;
using zuvav_testing::combatEnding;
using zuvav_testing::LauncherFixture;

// The initialisers go name, class, level, experience, gold, date, fate, rank. ARWEN's 4500
// experience puts her above BOB's 300, so tests can tell ranked order from file order.
const Record kArwen = {"ARWEN", "WARRIOR", 3, 4500, 12000, "2026-12-24", "KILLED", "ADEPT"};
// The comma inside the name matters: a reader that split lines at bare commas, ignoring the
// quotes, would break this record into too many fields.
const Record kBob = {"BOB, THE BOLD", "ROGUE", 1, 300, 25, "2026-12-25", "RETIRED", "NOVICE"};

TEST(HallOfFameFile, RecordsAreAddedBehindAndReadBackAsWritten) {
  LauncherFixture f;
  zuvav::addRecord(f.files, kArwen);
  zuvav::addRecord(f.files, kBob);
  // The exact bytes are the file format: texts in quotes, numbers bare, each line ended by CR LF.
  // Lines stand in the order they were added; ranking happens only when the hall is shown.
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile),
            "\"ARWEN\",\"WARRIOR\",3,4500,12000,\"2026-12-24\",\"KILLED\",\"ADEPT\"\r\n"
            "\"BOB, THE BOLD\",\"ROGUE\",1,300,25,\"2026-12-25\",\"RETIRED\",\"NOVICE\"\r\n");
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_EQ(hall.records, (std::vector<Record>{kArwen, kBob}));
  EXPECT_EQ(hall.damagedLines, 0);
}

// Each case is checked twice, once by parsing its text in memory and once by adding a record to a
// file with that text. The second check shows what addRecord keeps of the lines already there,
// which is not always what it was given.
TEST(HallOfFameFile, ADamagedFileIsReadAsFarAsItCanBeAndItsLinesKept) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Record> read;
    int damaged;
    std::string kept;  // what the file holds before a new record
  };
  const std::string arwen = zuvav::recordLine(kArwen);
  const std::string bob = zuvav::recordLine(kBob);
  // The name alone is as long as the longest line allowed, so with its quotes and the other fields
  // the whole line is over the limit.
  const std::string longName(zuvav::kMaxLineLength, 'N');
  const Record longNamed = {longName, "ROGUE", 1, 2, 3, "2026-12-27", "KILLED", "NOVICE"};
  // Spelled out by hand because recordLine would cut the name, and the case needs the uncut line
  // as its input.
  const std::string longNamedLine = "\"" + longName + "\",\"ROGUE\",1,2,3,\"2026-12-27\",\"KILLED\",\"NOVICE\"\r\n";
  const std::string longJunk(zuvav::kMaxLineLength, 'x');
  // Short damaged lines are counted and kept byte for byte. Blank lines are neither counted nor
  // kept, and a record that ends in a lone line feed, or in nothing, gets its CR LF back. Cutting
  // two characters from a recordLine takes off exactly that CR LF.
  const Case cases[] = {
      {"a line cut short", arwen + "\"BOB\",\"ROGUE\",1\r\n" + bob, {kArwen, kBob}, 1,
       arwen + "\"BOB\",\"ROGUE\",1\r\n" + bob},
      {"junk between records", arwen + "\x01\x02garbage\r\n" + bob, {kArwen, kBob}, 1, arwen + "\x01\x02garbage\r\n" + bob},
      {"a number that is no number", "\"X\",\"ROGUE\",ONE,1,1,\"D\",\"KILLED\"\r\n" + bob, {kBob}, 1,
       "\"X\",\"ROGUE\",ONE,1,1,\"D\",\"KILLED\"\r\n" + bob},
      {"no line end at the end", arwen + bob.substr(0, bob.size() - 2), {kArwen, kBob}, 0, arwen + bob},
      {"lone line feeds and blank lines", "\n" + arwen.substr(0, arwen.size() - 2) + "\n\n   \n", {kArwen}, 0, arwen},
      {"nothing readable", "\xff\xfe\r\n", {}, 1, "\xff\xfe\r\n"},
      {"empty", "", {}, 0, ""},
      // Lines longer than any record the game writes: junk is given up, a
      // record is written again with its name cut.
      {"junk longer than any record", arwen + longJunk + "\r\n" + bob, {kArwen, kBob}, 1, arwen + bob},
      {"a record with a long name", longNamedLine, {longNamed}, 0, zuvav::recordLine(longNamed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zuvav::HallOfFame hall = zuvav::readHallOfFame(c.content);
    EXPECT_EQ(hall.records, c.read);
    EXPECT_EQ(hall.damagedLines, c.damaged);

    // A new record goes behind the lines of the damaged file.
    LauncherFixture f;
    // The fixture is made anew for each case, so a record added in one case cannot turn up in the
    // next.
    f.folder.write(zuvav::kScoresFile, c.content);
    const Record carol = {"CAROL", "SORCERER", 2, 1000, 0, "2026-12-26", "KILLED", "NOVICE"};
    zuvav::addRecord(f.files, carol);
    // Comparing the whole file also catches a new record glued to an unfinished last line: in the
    // case without a line end, BOB's line must be closed before CAROL's begins.
    EXPECT_EQ(f.folder.read(zuvav::kScoresFile), c.kept + zuvav::recordLine(carol));
  }
}

// A record of the longest texts and numbers the game can hold.
Record longestRecord(float experience) {
  const std::string text(game::kMaxTextLength, '"');
  // The lowest finite float, taken here as the number with the longest written form. The size
  // check below holds only if no number the game writes needs more characters.
  constexpr float kLeast = -3.4028235e38f;
  // After the eight basic fields come the flag that weapon and attributes are present, the
  // weapon's name and attack, then strength, intelligence, agility and luck. Experience is a
  // parameter so that otherwise equal records can be ranked apart.
  return {text, text, kLeast, experience, kLeast, text, text, text, true, text, kLeast, kLeast, kLeast, kLeast, kLeast};
}

TEST(HallOfFameFile, NoRecordIsLongerThanTheLongestLineAndAFullHallReadsWhole) {
  const std::string longest = zuvav::recordLine(longestRecord(-3.4028235e38f));
  // Equality, not an upper bound: a new field or a longer text limit makes this fail until
  // kMaxLineLength is changed to match. The bounds on the size of a full file are built on that
  // constant.
  EXPECT_EQ(longest.size(), zuvav::kMaxLineLength) << longest;
  // A name of 500 letters is cut when the record is made from the character, before any line is
  // written.
  EXPECT_EQ(zuvav::recordOf(zuvav::newCharacter(std::string(500, 'A'), *game::findClass("1")), zuvav::kFateKilled, 0)
                .name,
            std::string(zuvav::kMaxRecordText, 'A'));

  // A hall full of the longest records, and one more.
  LauncherFixture f;
  std::string full;
  // Experience runs from 0 to kMaxRecords - 1, which gives each record its own rank and makes the
  // first line the lowest.
  for (std::size_t i = 0; i < zuvav::kMaxRecords; ++i) full += zuvav::recordLine(longestRecord(static_cast<float>(i)));
  f.folder.write(zuvav::kScoresFile, full);
  zuvav::addRecord(f.files, longestRecord(1e6f));
  const std::string after = f.files.read(zuvav::kScoresFile);  // throws if it were too large
  EXPECT_LE(after.size(), zuvav::kMaxRecords * zuvav::kMaxLineLength);
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  ASSERT_EQ(hall.records.size(), zuvav::kMaxRecords);
  EXPECT_EQ(hall.damagedLines, 0);
  EXPECT_EQ(zuvav::bestFirst(hall.records).front().experience, 1e6f);
  // Adding the record of 1000000 makes one too many, so the record with experience 0 is dropped
  // and the one with 1 becomes the last.
  EXPECT_EQ(zuvav::bestFirst(hall.records).back().experience, 1.0f) << "the lowest ranked gave way";
}

TEST(HallOfFameFile, AFullHallGivesUpDamagedLinesFirstThenTheLowestRanked) {
  const auto record = [](std::string name, float experience) {
    return Record{std::move(name), "ROGUE", 1, experience, 0, "2026-12-24", "KILLED", "NOVICE"};
  };
  const std::string firstJunk = "junk one\r\n";
  const std::string secondJunk = "junk two\r\n";
  std::string content = firstJunk;
  // Two places are left for the junk lines, so the file starts with exactly kMaxRecords lines.
  // Experience starts at 1000, well above the 1 and 2 used further down.
  for (std::size_t i = 0; i + 2 < zuvav::kMaxRecords; ++i) {
    content += zuvav::recordLine(record("R" + std::to_string(i), static_cast<float>(1000 + i)));
  }
  content += secondJunk;
  LauncherFixture f;
  f.folder.write(zuvav::kScoresFile, content);
  const auto lines = [&] {
    const std::string file = f.folder.read(zuvav::kScoresFile);
    // Each record line and each junk line holds one line feed, so counting them counts both kinds
    // of line.
    return static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
  };
  const auto holds = [&](std::string_view text) {
    return f.folder.read(zuvav::kScoresFile).find(text) != std::string::npos;
  };

  // Damaged lines take up places in the hall too. The file was full, so one line has to go for the
  // new one, and the count stays the same.
  zuvav::addRecord(f.files, record("HIGH", 5000));
  EXPECT_EQ(lines(), zuvav::kMaxRecords);
  EXPECT_FALSE(holds(firstJunk)) << "the oldest damaged line goes first";
  EXPECT_TRUE(holds(secondJunk));
  // ONE would rank last of all, yet it gets in because a damaged line is still there to give way.
  zuvav::addRecord(f.files, record("ONE", 1));
  EXPECT_FALSE(holds(secondJunk));
  EXPECT_TRUE(holds("\"ONE\""));
  // From here on only records are left, so the lowest is given up: TWO with experience 2 pushes
  // out ONE with 1.
  zuvav::addRecord(f.files, record("TWO", 2));
  EXPECT_FALSE(holds("\"ONE\"")) << "the lowest ranked goes once no damaged line is left";
  EXPECT_TRUE(holds("\"TWO\""));
  // This record equals TWO in everything that ranks, so the one just added is itself the one that
  // is dropped. addRecord can therefore succeed without the new record being in the file.
  zuvav::addRecord(f.files, record("TWO AGAIN", 2));
  EXPECT_TRUE(holds("\"TWO\""));
  EXPECT_FALSE(holds("\"TWO AGAIN\"")) << "among equals the newer gives way";
  EXPECT_TRUE(holds("\"HIGH\""));
  EXPECT_EQ(lines(), zuvav::kMaxRecords);
  // The sum comes out even: kMaxRecords - 2 records from the start, plus HIGH and TWO.
  EXPECT_EQ(zuvav::loadHallOfFame(f.files).records.size(), zuvav::kMaxRecords);
}

// A file grown past what the game reads (as the game once let it grow):
// the records of its front are shown, and the next record brings it back
// within its bound.
TEST(HallOfFameFile, AFileTooLargeToReadWholeIsShownAsFarAsItIsReadAndShrinks) {
  std::string content;
  std::size_t wholeLinesInFront = 0;
  for (int i = 0; content.size() < 3 * console::FileStore::kMaxFileSize; ++i) {
    // Experience grows with each line, so the best record that can be read is the last one to fit
    // whole within the size limit.
    content += zuvav::recordLine({"ARWEN", "WARRIOR", 3, static_cast<float>(100000 + i), 0, "2026-12-24", "KILLED", "ADEPT"});
    // Remembers how many lines end at or before the limit. The loop runs on to three times that
    // size, but the count stops at the last line that fits.
    if (content.size() <= console::FileStore::kMaxFileSize) wholeLinesInFront = static_cast<std::size_t>(i) + 1;
  }
  LauncherFixture f;
  f.folder.write(zuvav::kScoresFile, content);
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_TRUE(hall.problem.empty()) << hall.problem;
  EXPECT_TRUE(hall.cut);
  EXPECT_EQ(hall.records.size(), wholeLinesInFront);
  EXPECT_EQ(hall.damagedLines, 0) << "the line the front cut through is not counted";
  // The size is written out as digits here and in the screen's test, so a change to the reported
  // limit has to be made in both places.
  EXPECT_NE(zuvav::scoresReport(hall).find("SCORES.DAT is too large: only its first 1048576 bytes are read.\n"),
            std::string::npos)
      << zuvav::scoresReport(hall);

  // Only the records read from the front take part in the new file; those past the limit are lost
  // with this write. ARWEN's 4500 is below them all, so her own record does not stay either.
  zuvav::addRecord(f.files, kArwen);
  const std::string after = f.files.read(zuvav::kScoresFile);
  EXPECT_LE(after.size(), zuvav::kMaxRecords * zuvav::kMaxLineLength);
  const zuvav::HallOfFame shrunk = zuvav::loadHallOfFame(f.files);
  EXPECT_FALSE(shrunk.cut);
  ASSERT_EQ(shrunk.records.size(), zuvav::kMaxRecords);
  // With 10 whole lines and room for 3, say, the records kept would be 100007 to 100009: the best
  // is 100000 + 10 - 1 and the lowest 100000 + 10 - 3.
  EXPECT_EQ(zuvav::bestFirst(shrunk.records).front().experience, static_cast<float>(100000 + wholeLinesInFront - 1));
  EXPECT_EQ(zuvav::bestFirst(shrunk.records).back().experience,
            static_cast<float>(100000 + wholeLinesInFront - zuvav::kMaxRecords));
}

TEST(HallOfFameFile, AFileThatCannotBeReadIsToldAndNotReplaced) {
  LauncherFixture f;
  // A directory under the file's name exists but cannot be read as a file, which gives a read
  // error without touching permissions.
  std::filesystem::create_directory(f.folder.path() / std::string(zuvav::kScoresFile));
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  EXPECT_TRUE(hall.records.empty());
  EXPECT_NE(hall.problem.find("SCORES.DAT"), std::string::npos) << hall.problem;
  // Adding a record rewrites the file from what was read. If the reading failed, going on would
  // replace the old hall with one line, so it must throw instead.
  EXPECT_THROW(zuvav::addRecord(f.files, kArwen), console::FatalError);
  EXPECT_TRUE(std::filesystem::is_directory(f.folder.path() / std::string(zuvav::kScoresFile)));
}

TEST(HallOfFame, IsOrderedBestFirstWithTheVictorsAboveTheOthersOfTheSameExperience) {
  const auto record = [](std::string name, float level, float experience, float gold, std::string fate) {
    return Record{std::move(name), "ROGUE", level, experience, gold, "2026-01-01", std::move(fate), "VETERAN"};
  };
  const Record low = record("LOW", 5, 100, 0, "KILLED");
  const Record rich = record("RICH", 5, 100, 900, "KILLED");
  const Record higher = record("HIGHER", 6, 100, 0, "KILLED");
  const Record best = record("BEST", 1, 5000, 0, "KILLED");
  const Record lowAgain = record("LOW AGAIN", 5, 100, 0, "KILLED");
  // The lowest level of those with 100 experience, so only the fate can lift it above HIGHER with
  // level 6.
  const Record victor = record("VICTOR", 1, 100, 0, "RETIRED AS KEEPER");
  // Plain RETIRED does not make a victor. This record ties with LOW and LOW AGAIN and must stay
  // between them, as in the input, which shows that the sort keeps the order of equals.
  const Record replaced = record("REPLACED", 5, 100, 0, "RETIRED");
  // One point of experience less outweighs both its fate and its level of 20, so it comes last.
  const Record poorVictor = record("POOR VICTOR", 20, 99, 0, "RETIRED AS KEEPER");
  // Experience first, then a victor, then the level, then gold; the older first among equals.
  EXPECT_EQ(zuvav::bestFirst({low, rich, higher, poorVictor, best, replaced, lowAgain, victor}),
            (std::vector<Record>{best, victor, higher, rich, low, replaced, lowAgain, poorVictor}));
}

TEST(HallOfFame, ARecordHoldsTheRankOfItsLevelAndAVictorsFateNamesIt) {
  game::Character c = zuvav::newCharacter("ARWEN", *game::findClass("1"));
  // The pairs 5 and 6 stand on both sides of a step between ranks, and 31 shows that the last rank
  // has no upper end.
  const std::pair<float, std::string_view> cases[] = {{1, "NOVICE"}, {5, "ADEPT"}, {6, "VETERAN"}, {20, "KEEPER"}, {31, "KEEPER"}};
  for (const auto& [level, rank] : cases) {
    c.level = level;
    EXPECT_EQ(zuvav::recordOf(c, zuvav::kFateKilled, 0).rank, rank) << level;
  }
  // The character still has level 31 from the last turn of the loop, which makes its rank KEEPER.
  EXPECT_EQ(zuvav::gloriousFate(c), "RETIRED AS KEEPER");
  EXPECT_TRUE(zuvav::recordOf(c, zuvav::gloriousFate(c), 0).victorious());
  // The same character at the same level is no victor with the ordinary fate: the fate decides,
  // not the rank.
  EXPECT_FALSE(zuvav::recordOf(c, zuvav::kFateRetired, 0).victorious());
}

// Lines of seven fields have no rank, so the reader takes it from the level: 12 gives CHAMPION and
// 2 gives NOVICE. Blanks after the last field do no harm.
TEST(HallOfFameFile, ARecordWrittenBeforeRanksIsReadWithTheRankOfItsLevelAndKeptAsItStands) {
  const std::string older = "\"ARWEN\",\"WARRIOR\",12,90000,5,\"2025-01-02\",\"KILLED\"\r\n";
  const std::string olderWithBlanks = "\"BOB\",\"ROGUE\",2,700,5,\"2025-01-03\",\"RETIRED\"  \r\n";
  const zuvav::HallOfFame hall = zuvav::readHallOfFame(older + olderWithBlanks + zuvav::recordLine(kArwen));
  EXPECT_EQ(hall.damagedLines, 0);
  EXPECT_EQ(hall.records, (std::vector<Record>{{"ARWEN", "WARRIOR", 12, 90000, 5, "2025-01-02", "KILLED", "CHAMPION"},
                                               {"BOB", "ROGUE", 2, 700, 5, "2025-01-03", "RETIRED", "NOVICE"},
                                               kArwen}));
  LauncherFixture f;
  f.folder.write(zuvav::kScoresFile, older + olderWithBlanks);
  zuvav::addRecord(f.files, kBob);
  // The older lines come through byte for byte, without a rank added and with their trailing
  // blanks. Only the new line has the newer form.
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile), older + olderWithBlanks + zuvav::recordLine(kBob));
}

TEST(HallOfFame, ScoresReportIsATableBestFirstAndSaysWhatCouldNotBeRead) {
  zuvav::HallOfFame hall;
  // Given out of order on purpose. CELEBORN and BOB both have 300 experience, and the victor's
  // fate puts CELEBORN second although BOB comes first in the list.
  hall.records = {kBob, kArwen, {"CELEBORN", "NECROMANCER", 20, 300, 999999, "2026-12-26", "RETIRED AS KEEPER", "KEEPER"}};
  hall.damagedLines = 2;
  EXPECT_EQ(zuvav::scoresReport(hall),
            "  # NAME                 CLASS       LEVEL RANK        EXP.    GOLD DATE       FATE\n"
            "  1 ARWEN                WARRIOR         3 ADEPT       4500   12000 2026-12-24 KILLED\n"
            "  2 CELEBORN             NECROMANCER    20 KEEPER       300  999999 2026-12-26 RETIRED AS KEEPER\n"
            "  3 BOB, THE BOLD        ROGUE           1 NOVICE       300      25 2026-12-25 RETIRED\n"
            "2 damaged line(s) of SCORES.DAT could not be read.\n");
  // An empty hall gives this one sentence, without the heading of the table.
  EXPECT_EQ(zuvav::scoresReport({}), "No character has entered the hall of fame yet.\n");
}

TEST(HallOfFame, ADeathInCombatAddsItsRecord) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("3")));
  f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) {
    c.hp = -12;
    c.experience = 777;
    c.gold = 4242;
  })};
  f.run("\rq", zuvav::stages::Start{});
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  // The record keeps the character's weapon and attributes as it ended.
  const game::Character arwen = zuvav::newCharacter("ARWEN", *game::findClass("3"));
  // The fight changed only hit points, experience and gold, so a fresh character supplies the
  // values expected for the rest. Comparing the whole list also shows that the death was recorded
  // once.
  EXPECT_EQ(hall.records, (std::vector<Record>{{"ARWEN", "NECROMANCER", 1, 777, 4242, "2026-12-24", "KILLED", "NOVICE",
                                                true, arwen.weaponName, arwen.weaponAttack, arwen.strength,
                                                arwen.intelligence, arwen.agility, arwen.luck}}));
}

TEST(HallOfFame, AFailedWriteIsShownAndTheGameGoesOn) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("1")));
  f.folder.write(zuvav::kScoresFile, zuvav::recordLine(kBob));
  // The function gets the name of the file to be written and returns an errno value, or 0 to let
  // the write through. Only SCORES.DAT fails, so the character's own files can still be written.
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kScoresFile ? ENOSPC : 0; });
  f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) { c.hp = 0; }), combatEnding("QUIT")};
  std::string failure;
  f.screen.onKeyWait([&](const console::Screen&) {
    // Runs at each wait for a key. The test for an empty string keeps the first failure screen and
    // stops a later one from replacing it.
    if (failure.empty() && f.shows("A FILE COULD NOT BE WRITTEN")) failure = f.dump();
  });
  // Continue, die, the failure and a key, then a new character from the
  // menu, past the rules of a fight.
  EXPECT_EQ(f.run("\r NBOB\r4" + std::string(zuvav_testing::kPastTheFightRules), zuvav::stages::Start{}), 0);
  EXPECT_NE(failure.find("THE HALL OF FAME COULD NOT BE WRITTEN."), std::string::npos) << failure;
  EXPECT_NE(failure.find("Disk full: SCORES.DAT"), std::string::npos) << failure;
  EXPECT_EQ(f.folder.read(zuvav::kScoresFile), zuvav::recordLine(kBob)) << "the old file stays whole";
  // One fight for the death and one for the new character, which can only start if the launcher
  // got past the failed write.
  EXPECT_EQ(f.runner.combatCalls(), 2u) << "the game went on";
}

// A character of the last rank, waiting in the town.
game::Character keeper() {
  game::Character c = zuvav::newCharacter("ARWEN", *game::findClass("1"));
  // Level 20 has the rank KEEPER, and the tests below rely on it to retire from the town as a
  // victor.
  c.level = 20;
  c.experience = 300000;
  c.gold = 777;
  return c;
}

TEST(HallOfFame, AVictorRetiresFromTheTownIntoTheHallAndLeavesTheFolder) {
  LauncherFixture f;
  f.placeCharacter(keeper());
  // A second copy that has to go as well; left behind, it could bring the retired character back
  // at the next start.
  f.placeCharacter(keeper(), zuvav::kKeptCharacterFile);
  f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
  std::string menu;
  f.screen.onKeyWait([&](const console::Screen&) {
    // Overwritten at each wait that shows the text, so it ends as the last such screen, the start
    // menu after the retirement.
    if (f.shows("RETIRED AS KEEPER.")) menu = f.dump();
  });
  // Continue into the town, retire, yes; then quit from the start menu.
  EXPECT_EQ(f.run("\rGYq", zuvav::stages::Start{}), 0);
  const game::Character victor = keeper();
  EXPECT_EQ(zuvav::loadHallOfFame(f.files).records,
            (std::vector<Record>{{"ARWEN", "WARRIOR", 20, 300000, 777, "2026-12-24", "RETIRED AS KEEPER", "KEEPER", true,
                                  victor.weaponName, victor.weaponAttack, victor.strength, victor.intelligence,
                                  victor.agility, victor.luck}}));
  for (const std::string_view file : {game::kCharacterFile, zuvav::kKeptCharacterFile, zuvav::kTownFile}) {
    EXPECT_FALSE(f.folder.has(file)) << file;
  }
  EXPECT_EQ(zuvav::examineFolder(f.files).found, zuvav::Found::Nothing) << "the next start finds no character";
  EXPECT_NE(menu.find("ARWEN THE WARRIOR, LEVEL 20, RETIRED AS KEEPER."), std::string::npos) << menu;
  EXPECT_EQ(menu.find("(C) CONTINUE"), std::string::npos) << menu;
  EXPECT_EQ(f.runner.combatCalls(), 0u);
}

TEST(HallOfFame, AVictorWhoseRecordCannotBeWrittenStaysInTheTown) {
  LauncherFixture f;
  f.placeCharacter(keeper());
  f.folder.write(zuvav::kTownFile, "\"TOWN\"\r\n");
  // The order matters here: the record must be written before the character's files are removed.
  // With the write refused, the character has to be found unchanged afterwards.
  f.files.setWriteFault([](std::string_view name) { return name == zuvav::kScoresFile ? ENOSPC : 0; });
  std::string failure;
  f.screen.onKeyWait([&](const console::Screen&) {
    if (failure.empty() && f.shows("A FILE COULD NOT BE WRITTEN")) failure = f.dump();
  });
  // Retire, yes, the failure and a key, back in the town: quit.
  EXPECT_EQ(f.run("\rGY q", zuvav::stages::Start{}), 0);
  EXPECT_NE(failure.find("THE HALL OF FAME COULD NOT BE WRITTEN: THE CHARACTER STAYS."), std::string::npos) << failure;
  EXPECT_NE(failure.find("Disk full: SCORES.DAT"), std::string::npos) << failure;
  EXPECT_FALSE(f.folder.has(zuvav::kScoresFile));
  EXPECT_EQ(f.characterIn(), keeper());
  const zuvav::FolderState state = zuvav::examineFolder(f.files);
  EXPECT_EQ(state.found, zuvav::Found::Character);
  EXPECT_TRUE(state.inTown) << "it waits in the town to try again";
}

// --- Records that wait for the hall of fame ---

// How many lines of SCORES.DAT hold a record of the name.
int recordsOf(const LauncherFixture& f, std::string_view name) {
  // No file means no records yet, a normal state while the writes are being refused.
  if (!f.folder.has(zuvav::kScoresFile)) return 0;
  const zuvav::HallOfFame hall = zuvav::loadHallOfFame(f.files);
  return static_cast<int>(std::count_if(hall.records.begin(), hall.records.end(),
                                        [&](const Record& r) { return r.name == name; }));
}

void failScores(LauncherFixture& f, int error) {
  // The error is captured by value because the function outlives this call: it stays in force
  // until another one, or an empty one, is set.
  f.files.setWriteFault([error](std::string_view name) { return name == zuvav::kScoresFile ? error : 0; });
}

TEST(HallOfFameWaiting, ADeathTheHallCannotTakeWaitsAndLandsOnceAtTheNextStartWhichSaysSo) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("1")));
  failScores(f, ENOSPC);
  f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) { c.hp = 0; })};
  std::string failure;
  f.screen.onKeyWait([&](const console::Screen&) {
    if (failure.empty() && f.shows("A FILE COULD NOT BE WRITTEN")) failure = f.dump();
  });
  // Continue, die, a key on the failure (which tries again), then quit.
  EXPECT_EQ(f.run("\r Q", zuvav::stages::Start{}), 0);
  EXPECT_NE(failure.find("THE RECORD OF ARWEN IS KEPT IN SCORES.NEW UNTIL THE HALL OF FAME"), std::string::npos)
      << failure;
  // Checked after the run has ended, so these lines must be on the last screen drawn, the menu,
  // and not only on the failure message.
  EXPECT_TRUE(f.shows("THE HALL OF FAME CANNOT BE WRITTEN: Disk full: SCORES.DAT")) << f.dump();
  EXPECT_TRUE(f.shows("1 RECORD WAITS IN SCORES.NEW FOR THE NEXT START.")) << f.dump();
  EXPECT_EQ(recordsOf(f, "ARWEN"), 0);
  ASSERT_TRUE(f.folder.has(zuvav::kPendingScoresFile));

  // Still there at the next start, and said so again.
  f.run("Q", zuvav::stages::Start{});
  EXPECT_TRUE(f.shows("1 RECORD WAITS IN SCORES.NEW FOR THE NEXT START.")) << f.dump();

  // An empty function lifts the fault. The fixture's folder carries over from run to run, so each
  // further run acts as a new start of the launcher.
  f.files.setWriteFault({});
  f.run("Q", zuvav::stages::Start{});
  EXPECT_TRUE(f.shows("THE HALL OF FAME HAS TAKEN THE RECORD OF ARWEN.")) << f.dump();
  EXPECT_EQ(recordsOf(f, "ARWEN"), 1);
  EXPECT_FALSE(f.folder.has(zuvav::kPendingScoresFile));
  // The fate was settled at the death and has to survive the wait in SCORES.NEW unchanged.
  EXPECT_EQ(zuvav::loadHallOfFame(f.files).records.front().fate, "KILLED");

  f.run("Q", zuvav::stages::Start{});
  EXPECT_FALSE(f.shows("THE HALL OF FAME HAS TAKEN")) << f.dump();
  // Once the record has landed SCORES.NEW is gone, so another start finds nothing to add and the
  // count stays at one.
  EXPECT_EQ(recordsOf(f, "ARWEN"), 1);
}

// The fault gone while the message is shown: the key lands the record, and
// the menu says so. Where SCORES.NEW cannot be written either, the record
// waits in memory and lands the same way.
TEST(HallOfFameWaiting, TheKeyOnTheMessageTriesAgain) {
  for (const bool newWritable : {true, false}) {
    SCOPED_TRACE(newWritable ? "kept in SCORES.NEW" : "kept in memory");
    LauncherFixture f;
    f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("1")));
    f.files.setWriteFault([newWritable](std::string_view name) {
      // The conditional applies to the whole of the or-expression: EROFS for SCORES.DAT in both
      // rounds, and for SCORES.NEW only in the round where it is not writable.
      return name == zuvav::kScoresFile || (!newWritable && name == zuvav::kPendingScoresFile) ? EROFS : 0;
    });
    f.runner.combatRuns = {combatEnding("DEAD", [](game::Character& c) { c.hp = 0; })};
    std::string failure;
    f.screen.onKeyWait([&](const console::Screen&) {
      if (!failure.empty() || !f.shows("A FILE COULD NOT BE WRITTEN")) return;
      failure = f.dump();
      // Lifted while the launcher still waits on the message, so the very key that dismisses it
      // makes the attempt that succeeds.
      f.files.setWriteFault({});  // the player makes the disk writable again
    });
    EXPECT_EQ(f.run("\r Q", zuvav::stages::Start{}), 0);
    EXPECT_NE(failure.find("Disk is read-only: SCORES.DAT"), std::string::npos) << failure;
    EXPECT_NE(failure.find(newWritable ? "IS KEPT IN SCORES.NEW" : "CANNOT BE KEPT IN SCORES.NEW EITHER"),
              std::string::npos)
        << failure;
    EXPECT_TRUE(f.shows("THE HALL OF FAME HAS TAKEN THE RECORD OF ARWEN.")) << f.dump();
    EXPECT_TRUE(f.shows("ARWEN THE WARRIOR HAS BEEN KILLED.")) << f.dump();
    EXPECT_EQ(recordsOf(f, "ARWEN"), 1);
    EXPECT_FALSE(f.folder.has(zuvav::kPendingScoresFile));
  }
}

// A living character replaced by a new one retires by the same road.
TEST(HallOfFameWaiting, AReplacedCharacterWaitsLikeADeath) {
  LauncherFixture f;
  f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("1")));
  failScores(f, EIO);
  f.runner.combatRuns = {combatEnding("QUIT")};
  // A new character in place of ARWEN (Y), the failure and its key, the
  // class and the rules, then the first fight, which quits.
  EXPECT_EQ(f.run("NYBRAN\r4" + std::string(zuvav_testing::kPastTheFightRules) + " ", zuvav::stages::Start{}), 0);
  EXPECT_EQ(recordsOf(f, "ARWEN"), 0);
  EXPECT_EQ(zuvav::pendingRecords(f.files).size(), 1u);
  // The fate tells this road from a death: the character was alive when the new one took its
  // place.
  EXPECT_EQ(zuvav::pendingRecords(f.files).front().fate, "RETIRED");

  f.files.setWriteFault({});
  f.run("Q", zuvav::stages::Start{});
  EXPECT_TRUE(f.shows("THE HALL OF FAME HAS TAKEN THE RECORD OF ARWEN.")) << f.dump();
  EXPECT_EQ(recordsOf(f, "ARWEN"), 1);
  f.run("Q", zuvav::stages::Start{});
  EXPECT_EQ(recordsOf(f, "ARWEN"), 1);
}

TEST(HallOfFameScreen, ShowsTheTableAndTheDamagedLines) {
  LauncherFixture f;
  // The better record stands last in the file with junk between, so the rows show both the sorting
  // and the skipping.
  f.folder.write(zuvav::kScoresFile, zuvav::recordLine(kBob) + "junk\r\n" + zuvav::recordLine(kArwen));
  f.run("F", zuvav::stages::Start{});
  // The screen's table has no number, gold or date column, unlike scoresReport, because a row has
  // only 73 cells inside the frame.
  EXPECT_EQ(f.row(5), zuvav_testing::framed("  NAME                 CLASS       LV RANK       EXP. FATE")) << f.dump();
  EXPECT_EQ(f.row(6), zuvav_testing::framed("  ARWEN                WARRIOR      3 ADEPT      4500 KILLED"));
  EXPECT_EQ(f.row(7), zuvav_testing::framed("  BOB, THE BOLD        ROGUE        1 NOVICE      300 RETIRED"));
  EXPECT_EQ(f.row(20), zuvav_testing::framed("  1 DAMAGED LINE(S) OF SCORES.DAT COULD NOT BE READ."));
}

TEST(HallOfFameScreen, AVictorsLineHoldsItsWholeFateWithinTheFrame) {
  LauncherFixture f;
  // A name of 20 letters, the longest class name used here and the victor's fate together test how
  // much a row can hold.
  const Record victor = {"ELROND OF THE VALLEY", "NECROMANCER", 20, 999999, 5, "2026-12-26", "RETIRED AS KEEPER", "KEEPER"};
  f.folder.write(zuvav::kScoresFile, zuvav::recordLine(victor));
  f.run("F", zuvav::stages::Start{});
  // The text takes 71 of the 73 cells, which leaves two blanks before the frame. Note that framed
  // cuts anything past 73, so a longer expected text would lose its end without a word.
  EXPECT_EQ(f.row(6), zuvav_testing::framed("  ELROND OF THE VALLEY NECROMANCER 20 KEEPER   999999 RETIRED AS KEEPER")) << f.dump();
}

TEST(HallOfFameScreen, SaysWhenTheFileIsTooLargeToReadWhole) {
  LauncherFixture f;
  std::string content;
  while (content.size() <= console::FileStore::kMaxFileSize) content += zuvav::recordLine(kBob);
  f.folder.write(zuvav::kScoresFile, content);
  f.run("F", zuvav::stages::Start{});
  EXPECT_EQ(f.row(6), zuvav_testing::framed("  BOB, THE BOLD        ROGUE        1 NOVICE      300 RETIRED")) << f.dump();
  // This notice has row 21, below the row 20 used for the count of damaged lines.
  EXPECT_EQ(f.row(21), zuvav_testing::framed("  SCORES.DAT IS TOO LARGE: ONLY ITS FIRST 1048576 BYTES ARE READ."));
}

}  // namespace
