// The town screen: what it shows of the character, its choices and their
// prices, the keys, and retiring in glory at the last rank.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "framed_row.h"
#include "game/classes.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "zuvav/town.h"

namespace {

using testing_support::dump;
using testing_support::trimmedRow;
using zuvav_testing::framed;

// Drives the town through a headless console with scripted keys, then checks the rows left on the
// screen, the way the visit ended, the character, and the characters handed over to be written. A
// test sets up a TownFixture, changes its character, calls visit with a string of keys and reads
// the results. Rows read after visit are those of the last drawing before the town returned. A
// test that needs an earlier screen sets a hook with onKeyWait before the visit and picks its
// moment by keysRead(), the number of keys taken so far.
game::Character ofClass(std::string_view code) { return zuvav::newCharacter("ARWEN", *game::findClass(code)); }

// The town on the screen model; what it writes is recorded, and a write
// can be made to fail as a full disk would.
struct TownFixture {
  // The keys must end with one that leaves the town, as visitTown loops until then. The callback
  // throws before it records, so a failed write adds nothing to written; the copies there show
  // what was kept and how often.
  zuvav::TownExit visit(std::string_view pressed) {
    keys.pushKeys(pressed);
    return zuvav::visitTown(console, character, "/", [this](const game::Character& c) {
      if (failWrites) throw console::FatalError("Disk full", "CHARACTR.BAK");
      written.push_back(c);
    });
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }

  console::Headless keys;
  // Built from keys, so it must be declared after it: members are initialised in the order of
  // their declaration.
  console::Console console{keys};
  // Code 2 is the sorcerer, who starts at level 1 with at most 4000 SP, so the fixture's character
  // is offered spell points unless a test changes that.
  game::Character character = ofClass("2");
  std::vector<game::Character> written;
  // The callback throws console::FatalError for this, the exception that the town turns into a
  // message.
  bool failWrites = false;
};

TEST(Town, ShowsTheCharacterItsRankAndTheChoicesWithTheirPricesInTheGamesStyle) {
  TownFixture t;
  t.character.hp = 120;
  t.character.sp = 1000;
  t.character.experience = 250;
  // 9999 gold pays for 1999 points at 5 gold each, fewer than the 3000 missing, so row 13 starts
  // with the price of a point. It would pay for level 2 as well, but 250 experience is short of
  // 600, so row 10 says what training still needs.
  t.character.gold = 9999;
  EXPECT_EQ(t.visit("q"), zuvav::TownExit::Quit);
  const console::Screen& s = t.console.screen();
  EXPECT_EQ(trimmedRow(s, 2), framed(std::string(32, ' ') + "THE TOWN")) << dump(s);
  EXPECT_EQ(t.row(5), framed("  NAME:  ARWEN                        CLASS: SORCERER"));
  EXPECT_EQ(t.row(6), framed("  LEVEL: 1                            RANK:  NOVICE"));
  EXPECT_EQ(t.row(7), framed("  EXPERIENCE: 250                     GOLD: 9999"));
  // The separator given to the town is a bare slash; the blanks around it come from the way the
  // console writes numbers.
  EXPECT_EQ(t.row(8), framed("  HP   120 / 11500                    SP   1000 / 4000"));
  // 35 × 40 × 40 / 35 = 1600 at level 1.
  EXPECT_EQ(t.row(9), framed("  STRENGTH = 35                       MAX. ATTACK = 1600"));
  EXPECT_EQ(t.row(10), framed("  TRAINING TO LEVEL 2 NEEDS 600 EXPERIENCE AND 2500 GOLD."));
  EXPECT_EQ(t.row(11), framed("  LEVEL 3 BRINGS THE RANK OF ADEPT. THE LAST, KEEPER, AT LEVEL 20."));
  EXPECT_EQ(t.row(12), framed("  (R) REST          HP BACK TO THEIR MAXIMUM, FOR NOTHING"));
  EXPECT_EQ(t.row(13), framed("  (P) SPELL POINTS  5 GOLD A POINT; ALL 3000 FOR 15000 GOLD"))
      << "the gold pays for a part: the price of a point first";
  EXPECT_EQ(t.row(14), framed("  (T) TRAIN         LEVEL 2 FOR 2500 GOLD"));
  EXPECT_EQ(t.row(15), framed("  (A) STRENGTH      +1 FOR 500 GOLD, A STRONGER BLOW FOR GOOD"));
  EXPECT_EQ(t.row(16), framed("  (S) SHOP          WEAPONS FOR GOLD"));
  EXPECT_EQ(t.row(17), framed("  (H) HOW TO PLAY   THE KEYS, THE SPELLS, THE RULES (ALSO ?)"));
  EXPECT_EQ(t.row(19), framed("  (Q) QUIT GAME     THE CHARACTER WAITS HERE FOR THE NEXT START"));
  // The eight choices offered here fill rows 12 to 19, so a ninth, the retiring, would stand on
  // row 20.
  EXPECT_EQ(t.row(20), framed("")) << "no retiring below the last rank";
  // The fixture passes no welcome, so this is the default one. It is still up because q is the
  // first key read.
  EXPECT_EQ(t.row(21), framed("  WELCOME TO TOWN."));
  // Heading yellow, labels in the panel's colours, choices light cyan.
  EXPECT_EQ(testing_support::colorRow(s, 2, 36, 43), "EEE.EEEE");
  // One character stands for the colour of one column: E is yellow, C light red, B light cyan. The
  // dot in the heading is the blank between its two words.
  EXPECT_EQ(testing_support::colorRow(s, 5, 6, 10), "CCCCC");
  EXPECT_EQ(testing_support::colorRow(s, 12, 6, 8), "BBB");
}

// The note appears from game::kRewardCap on, and the two amounts lie on either side of that limit,
// one gold apart.
TEST(Town, GoldAtTheMostACharacterCanHoldIsSaidToBeSo) {
  const std::pair<float, const char*> cases[] = {
      {999998, "  EXPERIENCE: 0                       GOLD: 999998"},
      {999999, "  EXPERIENCE: 0                       GOLD: 999999 (ALL YOU CAN CARRY)"},
  };
  for (const auto& [gold, row] : cases) {
    TownFixture t;
    t.character.gold = gold;
    t.visit("q");
    EXPECT_EQ(t.row(7), framed(row)) << gold;
  }
}

TEST(Town, AClassWithoutSpellPointsIsNotOfferedThem) {
  TownFixture t;
  t.character = ofClass("1");
  t.character.gold = 500;
  // With a maximum of 0 SP the choice is left out of the list and its key finds nothing, so p is
  // passed over and the rows below move up by one: training stands on row 13 instead of 14.
  t.visit("pq");
  EXPECT_EQ(t.row(13), framed("  (T) TRAIN         LEVEL 2 FOR 2500 GOLD"));
  EXPECT_TRUE(t.written.empty());
  EXPECT_EQ(t.character.gold, 500);
}

TEST(Town, RestFillsTheHpForNothingAndKeepsTheCharacterAtOnce) {
  TownFixture t;
  t.character.hp = 10;
  t.character.sp = 0;
  t.character.gold = 100;
  // A small and a capital letter, as the town takes both.
  EXPECT_EQ(t.visit("rL"), zuvav::TownExit::Leave);
  EXPECT_EQ(t.character.hp, t.character.maxHp);
  EXPECT_EQ(t.character.sp, 0) << "spell points are not rested back";
  EXPECT_EQ(t.character.gold, 100);
  ASSERT_EQ(t.written.size(), 1u);
  // The copy handed to the callback and the character in play must be the same after a successful
  // write.
  EXPECT_EQ(t.written[0], t.character);
  // Leaving draws nothing new, so the message of the rest is still on the screen.
  EXPECT_EQ(t.row(21), framed("  YOU REST. YOUR HP ARE FULL AGAIN."));
}

TEST(Town, SpellPointsAreBoughtForGoldAsFarAsItGoes) {
  struct Case {
    const char* what;
    float sp;
    float gold;
    const char* keys;
    float spAfter;
    std::size_t writes;
    const char* said;
  };
  // A sorcerer of level 1: 4000 SP, 5 gold a point. Points that do not fill
  // the SP take all the gold: the town asks first.
  const Case cases[] = {
      {"all of them", 0, 25000, "PQ", 4000, 1, "  YOUR SP ARE FULL AGAIN, FOR 20000 GOLD."},
      {"as far as the gold goes, yes", 0, 5003, "PYQ", 1000, 1,
       "  YOU BUY 1000 SP FOR 5000 GOLD, ALL THAT YOUR GOLD PAYS FOR."},
      {"as far as the gold goes, no", 0, 5003, "PNQ", 0, 0, "  NO SP BOUGHT."},
      {"as far as the gold goes, Esc", 0, 5003, "P\x1bQ", 0, 0, "  NO SP BOUGHT."},
      {"as far as the gold goes, other keys wait", 0, 5003, "PxQ\ryq", 1000, 1,
       "  YOU BUY 1000 SP FOR 5000 GOLD, ALL THAT YOUR GOLD PAYS FOR."},
      {"not a point's worth", 0, 4, "PQ", 0, 0, "  YOU NEED 5 GOLD FOR A SPELL POINT."},
      {"none missing", 4000, 25000, "PQ", 4000, 0, "  YOUR SP ARE FULL."},
  };
  // 5003 gold buys 1000 points for 5000 and leaves 3; 25000 gold covers the full 4000 points for
  // 20000, so no question comes up. In the case with other keys, x, Q and Enter are read by the
  // question, which waits for Y, N or Esc; that Q therefore does not quit, and the last q does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TownFixture t;
    t.character.sp = c.sp;
    t.character.gold = c.gold;
    t.visit(c.keys);
    EXPECT_EQ(t.character.sp, c.spAfter);
    EXPECT_EQ(t.written.size(), c.writes);
    EXPECT_EQ(t.row(21), framed(c.said));
    // No key may be left over: had a question come up unexpectedly or failed to come up, the
    // script would have been read differently.
    EXPECT_EQ(t.keys.keysLeft(), 0u);
  }
}

TEST(Town, TheSpellPointsLineTellsWhatTheGoldBuys) {
  struct Case {
    float sp;
    float gold;
    const char* said;
  };
  // A sorcerer of level 1: 4000 SP, 5 gold a point.
  const Case cases[] = {
      {4000, 0, "YOUR SP ARE FULL"},
      {1000, 15000, "SP BACK TO THEIR MAXIMUM FOR 15000 GOLD"},
      {1000, 14999, "5 GOLD A POINT; ALL 3000 FOR 15000 GOLD"},
      {1000, 4, "5 GOLD A POINT; ALL 3000 FOR 15000 GOLD"},
  };
  // Beyond seven digits, still in digits.
  TownFixture many;
  // A point costs 5 gold times the level, so 100 at level 20, and the 100000 missing points come
  // to 10000000 gold. That is far more than the 999999 held, so the line takes the form with the
  // price of a point.
  many.character.level = 20;
  many.character.maxSp = 160000;
  many.character.sp = 60000;
  many.character.gold = 999999;
  many.visit("q");
  EXPECT_EQ(many.row(13), framed("  (P) SPELL POINTS  100 GOLD A POINT; ALL 100000 FOR 10000000 GOLD"));
  // The 3000 missing points cost exactly 15000 gold: with that much the line offers them all, with
  // one gold less it names the price of a point first. Full SP are reported even without gold.
  for (const Case& c : cases) {
    TownFixture t;
    t.character.sp = c.sp;
    t.character.gold = c.gold;
    t.visit("q");
    EXPECT_EQ(t.row(13), framed("  (P) SPELL POINTS  " + std::string(c.said))) << c.gold;
  }
}

TEST(Town, SpellPointsThatTheGoldPaysOnlyInPartAreAskedForWithThePriceOfAPoint) {
  TownFixture t;
  t.character.level = 2;  // 10 gold a point
  t.character.sp = 1000;
  // At 10 gold a point this pays for 2500 points and leaves 4 gold, while 3000 are missing.
  t.character.gold = 25004;
  std::vector<std::string> asked;
  std::string askedColor;
  t.keys.onKeyWait([&](const console::Screen& s) {
    // One key read means that P has been taken and the question is waiting for its answer. Later
    // waits have a higher count, so the three rows are taken once.
    if (t.keys.keysRead() == 1) {
      for (const int r : {13, 21, 22}) asked.push_back(trimmedRow(s, r));
      askedColor = testing_support::colorRow(s, 22, 6, 8);
    }
  });
  t.visit("P?\x1bnq");  // the help and back, then no
  // An ASSERT, since the lines below index into the vector.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], framed("  (P) SPELL POINTS  10 GOLD A POINT; ALL 3000 FOR 30000 GOLD"));
  EXPECT_EQ(asked[1], framed("  YOUR GOLD PAYS FOR 2500 OF THE 3000 SP MISSING, FOR 25000 GOLD."));
  EXPECT_EQ(asked[2], framed("  BUY THEM? (Y/N)"));
  EXPECT_EQ(askedColor, "EEE") << "a question, in yellow";
  EXPECT_EQ(t.character.gold, 25004);
  EXPECT_TRUE(t.written.empty());
  EXPECT_EQ(t.row(21), framed("  NO SP BOUGHT.")) << "asked again after the help, then answered";
}

TEST(Town, TrainsOnlyWhenTheExperienceAndTheGoldAllowAndSaysSo) {
  TownFixture t;
  // One experience short of 600 with the exact price in gold: the experience alone stands in the
  // way.
  t.character.experience = 599;
  t.character.gold = 2500;
  t.visit("tq");
  EXPECT_EQ(t.character.level, 1);
  EXPECT_TRUE(t.written.empty());
  EXPECT_EQ(t.row(21), framed("  YOU NEED 600 EXPERIENCE TO TRAIN."));

  TownFixture poor;
  poor.character.experience = 600;
  // The other way round: enough experience, one gold short.
  poor.character.gold = 2499;
  poor.visit("tq");
  EXPECT_EQ(poor.character.level, 1);
  EXPECT_EQ(poor.row(10), framed("  YOU HAVE THE EXPERIENCE FOR LEVEL 2; IT COSTS 2500 GOLD."));
  EXPECT_EQ(poor.row(21), framed("  YOU NEED 2500 GOLD TO TRAIN."));

  TownFixture u;
  // 2400 is just what level 2 needs to train further, 600 × 2 × 2, and covers the 600 of level 1
  // too, as experience is not spent. 12600 gold less 2500 and 10000 leaves 100.
  u.character.experience = 2400;
  u.character.gold = 12600;  // 2500 for level 2, 10000 for level 3
  std::string before;
  std::string beforeColor;
  u.keys.onKeyWait([&](const console::Screen& s) {
    // No key read yet: this is the town before the first training, which the final screen no
    // longer shows.
    if (u.keys.keysRead() == 0) {
      before = trimmedRow(s, 10);
      beforeColor = testing_support::colorRow(s, 10, 6, 8);
    }
  });
  u.visit("TTQ");  // enough for two levels, one at a time
  EXPECT_EQ(before, framed("  YOU CAN TRAIN NOW: LEVEL 2 FOR 2500 GOLD."));
  EXPECT_EQ(beforeColor, "EEE") << "yellow, to be seen";
  EXPECT_EQ(testing_support::colorRow(u.console.screen(), 10, 6, 8), "777") << "nothing to train now: grey";
  EXPECT_EQ(u.character.level, 3);
  EXPECT_EQ(u.character.gold, 100);
  EXPECT_EQ(u.written.size(), 2u);
  EXPECT_EQ(u.row(21), framed("  YOU ARE NOW LEVEL 3!"));
  // The second row is used when the new level brings a new rank, as level 3 does.
  EXPECT_EQ(u.row(22), framed("  YOUR RANK IS NOW ADEPT."));
  EXPECT_EQ(u.row(10), framed("  TRAINING TO LEVEL 4 NEEDS 5400 EXPERIENCE AND 22500 GOLD."));
  EXPECT_EQ(u.row(11), framed("  LEVEL 6 BRINGS THE RANK OF VETERAN. THE LAST, KEEPER, AT LEVEL 20."));
}

TEST(Town, TellsWhichLevelBringsTheNextRankAndWhereTheGameEnds) {
  // Besides ordinary levels the cases take the one just below a rank (9 and 19), a level whose
  // next rank is the last (15), and one past the last rank (31), which still counts as holding it.
  const std::pair<float, const char*> cases[] = {
      {1, "LEVEL 3 BRINGS THE RANK OF ADEPT. THE LAST, KEEPER, AT LEVEL 20."},
      {9, "LEVEL 10 BRINGS THE RANK OF CHAMPION. THE LAST, KEEPER, AT LEVEL 20."},
      {15, "LEVEL 20 BRINGS THE LAST RANK, KEEPER: YOU MAY THEN RETIRE IN GLORY."},
      {19, "LEVEL 20 BRINGS THE LAST RANK, KEEPER: YOU MAY THEN RETIRE IN GLORY."},
      {20, "YOU HOLD THE LAST RANK: G RETIRES YOU IN GLORY."},
      {31, "YOU HOLD THE LAST RANK: G RETIRES YOU IN GLORY."},
  };
  for (const auto& [level, said] : cases) {
    TownFixture t;
    t.character.level = level;
    t.visit("q");
    EXPECT_EQ(t.row(11), framed("  " + std::string(said))) << level;
  }
}

TEST(Town, StrengthIsTrainedForGold) {
  TownFixture t;
  t.character.gold = 1499;  // 500 for the first point, 1000 for the second
  // The first a costs 500 and leaves 999, one short of the 1000 for the second, which is refused
  // without a write.
  t.visit("aaq");
  EXPECT_EQ(t.character.strength, 36);
  EXPECT_EQ(t.character.gold, 999);
  // Whole-number division: 57600 / 35 is 1645.7 and gives 1645, as the town rounds the attack
  // down.
  EXPECT_EQ(t.character.maxAttack, 36 * 40 * 40 / 35);  // 1645
  EXPECT_EQ(t.written.size(), 1u);
  EXPECT_EQ(t.row(21), framed("  YOU NEED 1000 GOLD FOR A POINT OF STRENGTH."));

  TownFixture once;
  once.character.gold = 500;
  once.visit("Aq");
  EXPECT_EQ(once.row(21), framed("  YOUR STRENGTH IS NOW 36. MAX. ATTACK NOW 1645."));
}

TEST(Town, AFailedWriteChangesNothingAndSaysWhy) {
  TownFixture t;
  t.failWrites = true;
  t.character.hp = 10;
  t.character.sp = 0;
  t.character.experience = 600;
  // Enough for each of the four choices to succeed but for the write. It also covers the 4000
  // missing SP at 20000 gold, so P goes straight to the write without a question that would
  // swallow the q.
  t.character.gold = 30000;
  const game::Character before = t.character;
  for (const char key : {'R', 'P', 'T', 'A'}) {
    SCOPED_TRACE(key);
    // One fixture serves all four visits, so a change slipping through in one of them would show
    // in the later comparisons as well.
    t.visit(std::string(1, key) + "q");
    EXPECT_EQ(t.character, before);
    EXPECT_EQ(t.row(21), framed("  THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:"));
    // The text of the error stands on the second message row.
    EXPECT_EQ(t.row(22), framed("  Disk full: CHARACTR.BAK"));
  }
}

TEST(Town, LeavesOrQuitsAndIgnoresOtherKeys) {
  const std::pair<const char*, zuvav::TownExit> cases[] = {
      {"l", zuvav::TownExit::Leave}, {"L", zuvav::TownExit::Leave}, {"q", zuvav::TownExit::Quit},
      {"\x1b", zuvav::TownExit::Quit}, {"x9 \rGQ", zuvav::TownExit::Quit}};
  for (const auto& [pressed, exit] : cases) {
    // In the last case G is among the ignored keys: at level 1 retiring is not offered, so no
    // question comes up and Q quits.
    TownFixture t;
    const game::Character before = t.character;
    EXPECT_EQ(t.visit(pressed), exit) << pressed;
    EXPECT_EQ(t.character, before);
    EXPECT_EQ(t.keys.keysLeft(), 0u);
  }
}

TEST(Town, ACharacterOfTheLastRankMayRetireInGloryOnceItSaysYes) {
  TownFixture t;
  t.character.level = 20;
  std::vector<std::string> question;
  t.keys.onKeyWait([&](const console::Screen& s) {
    // After the g the retiring page is up and waits for Y or N; by the end the town has been drawn
    // over it, so its rows are taken here.
    if (t.keys.keysRead() == 1) {
      for (const int r : {2, 6, 7, 8, 13}) question.push_back(trimmedRow(s, r));
    }
  });
  EXPECT_EQ(t.visit("gnq"), zuvav::TownExit::Quit) << "N goes back to the town";
  EXPECT_EQ(t.row(11), framed("  YOU HOLD THE LAST RANK: G RETIRES YOU IN GLORY."));
  EXPECT_EQ(t.row(20), framed("  (G) RETIRE        IN GLORY, AS KEEPER: INTO THE HALL OF FAME"));
  ASSERT_EQ(question.size(), 5u);
  EXPECT_EQ(question[0], framed(std::string(28, ' ') + "RETIRE IN GLORY?"));
  EXPECT_EQ(question[1], framed("  ARWEN THE SORCERER, LEVEL 20, HOLDS THE LAST RANK: KEEPER."));
  EXPECT_EQ(question[2], framed("  ARWEN LEAVES THE GAME AS A VICTOR AND ENTERS THE HALL OF FAME,"));
  EXPECT_EQ(question[3], framed("  RETIRED AS KEEPER."));
  EXPECT_EQ(question[4], framed("  RETIRE ARWEN IN GLORY? (Y/N)"));

  TownFixture longName;
  // A name of 20 letters makes each of the three sentences wrap onto a second row. They then fill
  // rows 6 to 11, which leaves row 12 blank before the question on its fixed row 13.
  longName.character = zuvav::newCharacter("ABCDEFGHIJKLMNOPQRST", *game::findClass("3"));
  longName.character.level = 20;
  std::vector<std::string> rows;
  longName.keys.onKeyWait([&](const console::Screen& s) {
    if (longName.keys.keysRead() == 1) {
      for (int r = 6; r <= 13; ++r) rows.push_back(trimmedRow(s, r));
    }
  });
  longName.visit("gnq");
  EXPECT_EQ(rows, (std::vector<std::string>{
                      framed("  ABCDEFGHIJKLMNOPQRST THE NECROMANCER, LEVEL 20, HOLDS THE LAST RANK:"),
                      framed("  KEEPER."),
                      framed("  ABCDEFGHIJKLMNOPQRST LEAVES THE GAME AS A VICTOR AND ENTERS THE HALL"),
                      framed("  OF FAME, RETIRED AS KEEPER."),
                      framed("  ANY SAVED GAME OF ABCDEFGHIJKLMNOPQRST GOES WITH IT; THE GAME GOES ON"),
                      framed("  WITH A NEW CHARACTER."),
                      framed(""),
                      framed("  RETIRE ABCDEFGHIJKLMNOPQRST IN GLORY? (Y/N)"),
                  }))
      << "a long name stays inside the frame";

  TownFixture yes;
  yes.character.level = 20;
  // The Esc closes the help and does not answer the question, which is asked again; x is passed
  // over and y retires.
  EXPECT_EQ(yes.visit("G?\x1bxy"), zuvav::TownExit::RetireInGlory) << "? shows the help, other keys wait";
  EXPECT_EQ(yes.keys.keysLeft(), 0u);
  EXPECT_TRUE(yes.written.empty()) << "the town itself writes nothing for it";
}

}  // namespace
