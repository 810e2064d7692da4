// A record of the hall of fame: its line, read back as written, the
// records of before read as they were, and the order best first.
#include "game/hall_of_fame_record.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace {

using game::Record;

// The true has no item of its own in the line that the first test expects.
const Record kArwen = {"ARWEN", "WARRIOR", 3, 4500, 12000, "2026-12-24", "KILLED", "ADEPT",
                       true, "SHORT SWORD", 12, 18, 9, 14, 11};

TEST(HallOfFameRecord, ALineHoldsTheCharacterAsItEnded) {
  const std::string line = game::recordLine(kArwen);
  EXPECT_EQ(line, "\"ARWEN\",\"WARRIOR\",3,4500,12000,\"2026-12-24\",\"KILLED\",\"ADEPT\",\"SHORT SWORD\",12,18,9,14,11\r\n");
  // The last two characters, CR and LF, are cut off because readRecord is given a line without its
  // end.
  EXPECT_EQ(game::readRecord(line.substr(0, line.size() - 2)), kArwen);
}

TEST(HallOfFameRecord, RecordsOfBeforeReadAsTheyWereWritten) {
  struct Case {
    const char* line;
    Record read;
  };
  // The first line stops before the rank and is expected to read as NOVICE. The second holds HERO
  // at level 9, where the rank table would give VETERAN, so a stored rank must be kept and not
  // worked out again from the level.
  const Case cases[] = {
      {"\"BOB\",\"ROGUE\",1,300,25,\"2026-12-25\",\"RETIRED\"", {"BOB", "ROGUE", 1, 300, 25, "2026-12-25", "RETIRED", "NOVICE"}},
      {"\"BOB\",\"ROGUE\",9,300,25,\"2026-12-25\",\"RETIRED\",\"HERO\"",
       {"BOB", "ROGUE", 9, 300, 25, "2026-12-25", "RETIRED", "HERO"}},
  };
  for (const Case& c : cases) {
    const Record read = game::readRecord(c.line);
    EXPECT_EQ(read, c.read) << c.line;
    EXPECT_FALSE(read.detailed);
    EXPECT_EQ(game::recordLine(read), std::string(c.line) + (read.rank == "NOVICE" ? ",\"NOVICE\"" : "") + "\r\n");
  }
  // One line breaks off after three items; the other has a letter where a number belongs.
  for (const char* bad : {"\"BOB\",\"ROGUE\",1", "\"BOB\",\"ROGUE\",1,300,25,\"D\",\"KILLED\",\"NOVICE\",\"SWORD\",x,1,1,1,1"}) {
    EXPECT_THROW(game::readRecord(bad), console::FatalError) << bad;
  }
}

TEST(HallOfFameRecord, BestFirstByExperienceThenAVictorThenLevelThenGold) {
  // The arguments come in the order of comparison, experience first, while Record takes the level
  // before the experience.
  const auto record = [](float experience, float level, float gold, const char* fate) {
    return Record{"X", "ROGUE", level, experience, gold, "2026-12-25", fate, "NOVICE"};
  };
  // In the first three checks the loser leads in whatever is compared later, so each passes only
  // if the earlier measure decides.
  EXPECT_TRUE(game::ranksAbove(record(2, 1, 0, "KILLED"), record(1, 9, 9, "RETIRED AS KEEPER")));
  EXPECT_TRUE(game::ranksAbove(record(1, 1, 0, "RETIRED AS KEEPER"), record(1, 9, 9, "KILLED")));
  EXPECT_TRUE(game::ranksAbove(record(1, 2, 0, "KILLED"), record(1, 1, 9, "KILLED")));
  EXPECT_TRUE(game::ranksAbove(record(1, 1, 2, "KILLED"), record(1, 1, 1, "RETIRED")));
  // A full tie ranks neither above the other, and plain RETIRED earns no preference over KILLED.
  EXPECT_FALSE(game::ranksAbove(record(1, 1, 1, "KILLED"), record(1, 1, 1, "RETIRED")));
}

}  // namespace
