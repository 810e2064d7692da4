// The item format and the layouts of the hand-off files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "combat/handoff_files.h"
#include "combat_fixture.h"
#include "console/files.h"
#include "game/item_format.h"

namespace {

using combat::ItemReader;
using testing_support::CombatFixture;
using testing_support::sampleCharacter;
using testing_support::sampleHandOff;

// CHARACTR.BAK of the sample character, as combat writes it.
constexpr const char* kSampleCharacterFile =
    "\"ARWEN\"\r\n"
    "\"WARRIOR\",1\r\n"
    "0,100\r\n"
    "100,250\r\n"
    "0,0\r\n"
    "10,8,9,7\r\n"
    "\"LONG SWORD\",12,340\r\n"
    "\"1\",\"/\",\"G3\"\r\n"
    "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\"\r\n";

// Comparing the written bytes before reading them back matters: a writer and reader that shared
// the same wrong layout would still pass a round trip alone.
TEST(ItemFormat, CharacterFileLayoutAndRoundTrip) {
  const std::string written = combat::characterFileContent(sampleCharacter(), sampleHandOff());
  EXPECT_EQ(written, kSampleCharacterFile);
  combat::Character read;
  combat::HandOff texts;
  combat::readCharacterFile(written, read, texts);
  EXPECT_EQ(read, sampleCharacter());
  // The character file carries only part of the hand-off, so its fields are compared one by one
  // and not as a whole HandOff.
  EXPECT_EQ(texts.separatorText, "/");
  EXPECT_EQ(texts.gameText3, "G3");
  EXPECT_EQ(texts.switches, sampleHandOff().switches);
}

// 12345678 is below 2^24 and so exact in single precision; the loss comes from the text, which
// keeps seven significant digits and gives 12345680. 999999 has six digits and comes back
// unchanged.
TEST(ItemFormat, NumbersOfEightDigitsComeBackRoundedToSeven) {
  combat::Character big = sampleCharacter();
  big.maxHp = 12345678;
  big.hp = -3;
  big.gold = 999999;
  combat::Character read;
  combat::HandOff texts;
  combat::readCharacterFile(combat::characterFileContent(big, sampleHandOff()), read, texts);
  EXPECT_EQ(read.maxHp, 12345680);
  EXPECT_EQ(read.hp, -3);
  EXPECT_EQ(read.gold, 999999);
}

TEST(ItemFormat, LinesJoinedOrEndedByLoneLineFeedsReadTheSame) {
  std::string joined = kSampleCharacterFile;
  std::string lf;
  // At each CR LF pair one line feed is added, and the extra step of i passes over the second
  // character of the pair.
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined.compare(i, 2, "\r\n") == 0) {
      lf += '\n';
      ++i;
    } else {
      lf += joined[i];
    }
  }
  // Every line feed becomes a comma, the last one too, so this text ends in a comma that the
  // reader has to tolerate.
  std::string oneLine;
  for (const char c : lf) oneLine += (c == '\n') ? ',' : c;
  for (const std::string& content : {lf, oneLine}) {
    combat::Character read;
    combat::HandOff texts;
    combat::readCharacterFile(content, read, texts);
    EXPECT_EQ(read, sampleCharacter());
  }
}

TEST(ItemFormat, ItemReadingRules) {
  // One reader hands out the items in file order, and the caller chooses text() or number() for
  // each, so these calls must follow the order of the string.
  ItemReader in("\"A, B\" , plain text  ,  42 ,-2.5E+01,1.5D2,\"unclosed\r\n7 8\r\n", "T.DAT");
  EXPECT_EQ(in.text(), "A, B");         // quotes may hold commas
  EXPECT_EQ(in.text(), "plain text");   // unquoted: from the first non-blank, trailing blanks dropped
  EXPECT_EQ(in.number(), 42);
  EXPECT_EQ(in.number(), -25);          // exponents
  EXPECT_EQ(in.number(), 150);
  EXPECT_EQ(in.text(), "unclosed");     // an unclosed quote ends at the line end
  EXPECT_EQ(in.number(), 7);            // a blank ends a number
  EXPECT_EQ(in.number(), 8);
  // Only a line end is left after the eighth item, so a ninth read has nothing to return and
  // throws.
  EXPECT_THROW(in.number(), console::FatalError);
}

// Every bit of the number read: the nearest single-precision value, ties
// to even, at the edges of the range and for texts longer than any float
// needs.
TEST(ItemFormat, NumbersReadAsTheNearestSinglePrecisionValue) {
  using Limits = std::numeric_limits<float>;
  struct Case {
    const char* text;
    float value;
  };
  // In the range of 16777219 neighbouring values are 2 apart, so it is a tie between 16777218 and
  // 16777220, and the even significand of the latter wins. The long text just above 1 + 2^-24
  // differs from the tie only in its last digit, so late digits must still count. A zero stays
  // zero whatever its exponent.
  const Case cases[] = {
      {"42", 42.0f},
      {"+2.5e-01", 0.25f},
      {"1.5d+2", 150.0f},
      {"5.", 5.0f},
      {"-.5D1", -5.0f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // halfway: to the even neighbour
      {"16777219", 16777220.0f},
      {"1.000000059604644775390625", 1.0f},  // 1 + 2^-24, halfway
      {"1.0000000596046447753906250000000000000000000001", std::nextafter(1.0f, 2.0f)},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1f},
      {"00000000000000000000000000000000000000000000000000000012.5", 12.5f},
      {"123456789012345678901234567890", 123456789012345678901234567890.0f},
      {"3.4028235e38", Limits::max()},
      {"-3.4028235677973366E38", -Limits::max()},  // just below halfway to the next power of two
      {"1.17549435e-38", Limits::min()},
      {"1e-45", Limits::denorm_min()},  // the smallest, with one bit of precision
      {"7.0064923216240862e-46", Limits::denorm_min()},  // just over half of it
      {"0.0000000000000000000000000000000000000000000007006492321624086", Limits::denorm_min()},
      {"-2.8e-45", -2 * Limits::denorm_min()},
      {"0e99999999999", 0.0f},
      {"0.000D-7", 0.0f},
  };
  for (const Case& c : cases) {
    ItemReader in(c.text, "T.DAT");
    const float read = in.number();
    unsigned readBits = 0;
    unsigned expectedBits = 0;
    // The bits are compared because == would take 0 and -0 for the same value.
    std::memcpy(&readBits, &read, sizeof read);
    std::memcpy(&expectedBits, &c.value, sizeof c.value);
    EXPECT_EQ(readBits, expectedBits) << c.text << " read as " << read;
  }
  ItemReader negativeZero("-0.0", "T.DAT");
  EXPECT_TRUE(std::signbit(negativeZero.number()));
}

// Beyond the largest number, and so small that it would read as zero.
TEST(ItemFormat, NumbersBeyondTheRangeAreRefused) {
  // The upper limit is the halfway point above the largest value, not that value itself:
  // 3.4028235e38 is read as the largest number, 3.4028236e38 is already refused. At the lower end
  // a text with a nonzero digit is refused when it would round to zero, while a written zero is
  // accepted.
  const char* const texts[] = {
      "1e39", "-4e40", "3.4028236e38",
      "340282356779733661637539395458142568448",  // halfway: to the even neighbour, which is infinite
      "1D99999999999", "1e-46", "-1e-46",
      "7.006492321624085e-46",  // just under half the smallest
      "0.00000000000000000000000000000000000000000000000001", "1d-99999999999",
  };
  for (const char* text : texts) {
    ItemReader in(text, "T.DAT");
    try {
      in.number();
      // This failure does not leave the test, so the remaining texts are still tried.
      ADD_FAILURE() << "no error for " << text;
    } catch (const console::FatalError& error) {
      // The message quotes at most 20 characters of the item. The 39-digit text appears as
      // "34028235677973366163..." with the dots inside the quotes.
      EXPECT_EQ(std::string(error.what()), "Number out of range: T.DAT, item 1 \"" + std::string(text).substr(0, 20) +
                                               (std::strlen(text) > 20 ? "...\"" : "\""));
    }
  }
}

TEST(ItemFormat, BadNumbersAndMissingItemsAreFatalAndNamed) {
  struct Case {
    const char* content;
    const char* message;
  };
  // The whole item has to be a decimal number, so a valid start as in "12abc" is not enough. A
  // leading comma makes an empty first item, which is a bad number, whereas content of blanks and
  // line ends holds no item at all. The escape character is shown as ^[, so the message cannot
  // clear the terminal.
  const Case cases[] = {
      {"abc", "Bad number: T.DAT, item 1 \"abc\""},
      {"12abc", "Bad number: T.DAT, item 1 \"12abc\""},
      {"0x10", "Bad number: T.DAT, item 1 \"0x10\""},
      {",5", "Bad number: T.DAT, item 1 \"\""},
      {"1e39", "Number out of range: T.DAT, item 1 \"1e39\""},
      {"-4e40", "Number out of range: T.DAT, item 1 \"-4e40\""},
      {"nan", "Bad number: T.DAT, item 1 \"nan\""},
      {"", "Input past end of file: T.DAT, item 1"},
      {"  \r\n \r\n", "Input past end of file: T.DAT, item 1"},
      {"\"\x1B[2J\"", "Bad number: T.DAT, item 1 \"\"^[[2J\"\""},
  };
  for (const Case& c : cases) {
    ItemReader in(c.content, "T.DAT");
    try {
      in.number();
      ADD_FAILURE() << "no error for " << c.content;
    } catch (const console::FatalError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(ItemFormat, WriterKeepsTheFileReadable) {
  combat::ItemWriter out;
  // A double quote inside a text would end it early and a line end would split it, so the quote
  // becomes a single one and CR and LF become one blank each, hence the two blanks in "LINE  END".
  out.text("SAY \"HI\"").number(-3).endLine().text("LINE\r\nEND").endLine();
  EXPECT_EQ(out.content(), "\"SAY 'HI'\",-3\r\n\"LINE  END\"\r\n");
}

TEST(HandOffFiles, ConfigurationGameDataAndOptionsLayouts) {
  const combat::HandOff h = sampleHandOff();
  EXPECT_EQ(combat::configurationContent(h), "\"VORNAL\",\"2\"\r\n\"1.01\"\r\n");
  EXPECT_EQ(combat::gameDataContent(h),
            "\"/\",\"G2\",\"G3\",\"G4\"\r\n"
            "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\"\r\n");
  EXPECT_EQ(combat::optionsContent(combat::kStepDead), "\"DEAD\"\r\n");
  // Each of the two reads fills its own part of the same HandOff; only after both does it equal
  // the original.
  combat::HandOff read;
  combat::readConfiguration(combat::configurationContent(h), read);
  combat::readGameData(combat::gameDataContent(h), read);
  EXPECT_EQ(read, h);
  EXPECT_EQ(combat::readOptions("\"TOWN\"\r\n"), "TOWN");
}

TEST(HandOffFiles, SaveFileRaisesTenNumbersAndLoadsBackExactly) {
  const std::string save = combat::saveFileContent(sampleCharacter());
  EXPECT_EQ(save,
            "\"ARWEN\"\r\n"
            "\"WARRIOR\",18\r\n"       // level + 17
            "0,2099\r\n"               // experience as is, gold + 1999
            "377,527\r\n"              // hp and maxHp + 277
            "313,313\r\n"              // sp and maxSp + 313
            "51,49,50,48\r\n"          // attributes + 41
            "\"LONG SWORD\",12,340\r\n"// weapon attack and maximum attack as they are
            "\"1\"\r\n");
  // Reading takes the addends off again: gold 100 is stored as 2099 and comes back as 100.
  EXPECT_EQ(combat::readSaveFile(save), sampleCharacter());
}

TEST(HandOffFiles, ClearEnemyKeepsOnlyTheAttackValues) {
  combat::Enemy enemy;
  enemy.name = "GHOUL";
  enemy.className = "FIGHTER";
  enemy.level = 12;
  enemy.hp = 5;
  enemy.maxHp = 9;
  enemy.weaponName = "SWORD OF DEATH";
  enemy.weaponAttack = 62;
  enemy.maxAttack = 4000;
  combat::clearEnemy(enemy);
  combat::Enemy expected;
  // The cleared weapon name is 19 blanks, not an empty string; the fields not set here must be
  // back at their defaults.
  expected.weaponName = std::string(19, ' ');
  expected.weaponAttack = 62;
  expected.maxAttack = 4000;
  EXPECT_EQ(enemy, expected);
  EXPECT_FALSE(enemy.present());
}

// The protected base still lets the test bodies, which are derived classes, reach game, files and
// folder.
class HandOffAndEnd : public ::testing::Test, protected CombatFixture {};

TEST_F(HandOffAndEnd, WritesOptionsThenTheCharacter) {
  // Hit points below zero must pass through the file as they are.
  game.character.hp = -3;
  EXPECT_EQ(combat::handOffAndEnd(game, combat::kStepQuit), combat::Step::End);
  EXPECT_EQ(folder.read("OPTIONS.DAT"), "\"QUIT\"\r\n");
  combat::Character read;
  combat::HandOff texts;
  combat::readCharacterFile(folder.read("CHARACTR.BAK"), read, texts);
  EXPECT_EQ(read, game.character);
}

TEST_F(HandOffAndEnd, AFailingOptionsFileStillWritesTheCharacterBeforeTheFatalEnd) {
  // The fault function returns an errno value to make a write fail, or 0 to let it go ahead; here
  // only the options file fails.
  files.setWriteFault([](std::string_view name) { return name == "OPTIONS.DAT" ? EIO : 0; });
  // The error surfaces only once the character file is written too, as the last check shows.
  EXPECT_THROW(combat::handOffAndEnd(game, combat::kStepTown), console::FatalError);
  EXPECT_FALSE(folder.has("OPTIONS.DAT"));
  EXPECT_EQ(folder.read("CHARACTR.BAK"), combat::characterFileContent(game.character, game.handOff));
}

}  // namespace
