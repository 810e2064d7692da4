// Encounter generation: the level bands, the rolls drawn again, the kind
// each roll sets up, reseeding before every roll, and the announcement.
#include "combat/encounters.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/enemy_roster.h"
#include "combat_fixture.h"
#include "screen_picture.h"

namespace {

using testing_support::CombatFixture;
using testing_support::drawForRoll;
using testing_support::KeyWaits;

// The eight kinds that only characters of level 20 and above can meet.
const std::set<std::string> kRedrawnKinds = {"DRUID LEADER", "DARK PRIEST",    "GREAT WIZARD", "WERE-RAT",
                                             "GIANT BERSERKER", "GIANT SKELETON", "GNOME LORD", "MASTER MAGE"};
const std::set<std::string> kFirstBandKinds = {"APPRENTICE MAGE", "DRUID",     "PRIEST",  "PICK POCKET",
                                               "ELF ARCHER",      "BARBARIAN", "SENTINEL"};
const std::set<std::string> kBosses = {"ORLAN VESSIK", "TOBRIN HALLEDE"};

std::set<std::string> united(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> all;
  for (const auto& s : sets) all.insert(s.begin(), s.end());
  return all;
}

const std::set<std::string> kMiddleBandKinds =
    united({kFirstBandKinds, {"WIZARD", "GREAT MAGE", "DEMON", "DEMONESS", "SLIME", "SKELETON", "BERSERKER",
                              "GNOME WARRIOR", "GHOUL", "GIANT SLIME"}});
const std::set<std::string> kAllButBosses = united({kMiddleBandKinds, kRedrawnKinds});
const std::set<std::string> kAllKinds = united({kAllButBosses, kBosses});

struct BandCase {
  float level;
  const char* switch8;
  int rollLimit;
  const std::set<std::string>* kinds;
  int rollsWithoutEnemy;  // among the rolls that stand (not drawn again)
  int rollsDrawnAgain;
};

const std::vector<BandCase> kBands = {
    {1, "OFF", 40, &kFirstBandKinds, 12, 0},
    {5, "ON", 40, &kFirstBandKinds, 12, 0},
    {6, "OFF", 130, &kMiddleBandKinds, 56, 14},
    {19, "ON", 130, &kMiddleBandKinds, 56, 14},
    {20, "ON", 130, &kAllButBosses, 56, 0},
    {21, "OFF", 130, &kAllButBosses, 56, 0},
    {21, "on", 130, &kAllButBosses, 56, 0},
    {21, "ON ", 130, &kAllButBosses, 56, 0},
    {21, "ON", 132, &kAllKinds, 56, 0},
    {35, "ON", 132, &kAllKinds, 56, 0},
};

// Draws for whole encounter starts: the draw right after a reseed is an
// encounter roll and comes from a list; every other draw (the enemy's
// set-up) is setUpDraw. The log shows the order: S a reseed, R an encounter roll,
// d another draw.
class EncounterDraws final : public console::RandomSource {
 public:
  void reseed(float secondsSinceMidnight) override {
    log += 'S';
    lastSeed = secondsSinceMidnight;
    afterSeed_ = true;
  }
  double next() override {
    if (!afterSeed_) {
      log += 'd';
      return setUpDraw;
    }
    afterSeed_ = false;
    log += 'R';
    if (rolls.empty()) throw std::logic_error("an encounter roll that was not scripted");
    const double draw = rolls.front();
    rolls.pop_front();
    return draw;
  }
  void pushRoll(int roll, int limit) { rolls.push_back(drawForRoll(roll, limit)); }

  std::deque<double> rolls;
  double setUpDraw = 0.5;
  std::string log;
  float lastSeed = -1;

 private:
  bool afterSeed_ = false;
};

struct EncounterFixture : CombatFixture {
  EncounterFixture() {
    auto source = std::make_unique<EncounterDraws>();
    draws = source.get();
    console.setRandomSource(std::move(source));
  }
  // One encounter start from an empty enemy, its announcement answered.
  void start() {
    game.enemy = combat::Enemy{};
    draws->log.clear();
    keys.pushKeys("x");
    ASSERT_EQ(combat::encounterStart(game), combat::Step::CommandLoop);
  }
  std::size_t rollsDrawn() const { return static_cast<std::size_t>(std::count(draws->log.begin(), draws->log.end(), 'R')); }
  EncounterDraws* draws;
};

// Bands print as their level and switch, so that test names stay short and stable.
void PrintTo(const BandCase& c, std::ostream* os) { *os << "level " << c.level << " switch8 " << c.switch8; }

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, TheRollLimitFollowsTheLevelAndSwitch8) {
  const BandCase& band = GetParam();
  combat::HandOff handOff = testing_support::sampleHandOff();
  handOff.switches[7] = band.switch8;
  EXPECT_EQ(combat::rollLimit(band.level, handOff), band.rollLimit);
}

// Every roll of the band, through the whole encounter start: which kinds
// appear, how many rolls bring no enemy, and which rolls are drawn again.
TEST_P(Bands, EveryRollOfTheBandMeetsOnlyTheBandsKinds) {
  const BandCase& band = GetParam();
  EncounterFixture f;
  f.game.character.level = band.level;
  f.game.handOff.switches[7] = band.switch8;
  std::set<std::string> seen;
  int withoutEnemy = 0;
  int drawnAgain = 0;
  for (int roll = 1; roll <= band.rollLimit; ++roll) {
    SCOPED_TRACE(roll);
    f.draws->rolls.clear();
    f.draws->pushRoll(roll, band.rollLimit);
    f.draws->pushRoll(5, band.rollLimit);  // should the roll be drawn again: no enemy
    f.start();
    if (f.rollsDrawn() == 2) {
      ++drawnAgain;
      EXPECT_EQ(f.game.rolls.encounterRoll, 5.0f);
      EXPECT_FALSE(f.game.enemy.present());
      continue;
    }
    ASSERT_EQ(f.rollsDrawn(), 1u);
    EXPECT_EQ(f.game.rolls.encounterRoll, static_cast<float>(roll));
    if (f.game.enemy.present()) {
      seen.insert(f.game.enemy.name);
    } else {
      ++withoutEnemy;
    }
  }
  EXPECT_EQ(seen, *band.kinds);
  EXPECT_EQ(withoutEnemy, band.rollsWithoutEnemy);
  EXPECT_EQ(drawnAgain, band.rollsDrawnAgain);
}

std::string bandName(const ::testing::TestParamInfo<BandCase>& param) {
  std::string name = "Level" + std::to_string(static_cast<int>(param.param.level)) + "Switch8";
  for (const char c : std::string(param.param.switch8)) name += c == ' ' ? '_' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(LevelBands, Bands, ::testing::ValuesIn(kBands), bandName);

// The kind each roll sets up, at the edges of the selection table's runs.
TEST(Selection, TheEdgesOfEveryRunOfRolls) {
  const std::vector<std::pair<int, const char*>> cases = {
      {1, "APPRENTICE MAGE"}, {4, "APPRENTICE MAGE"}, {5, ""},  {6, "DRUID"}, {9, "DRUID"},
      {10, "PRIEST"}, {13, "PRIEST"}, {14, "PICK POCKET"}, {17, "PICK POCKET"}, {18, "ELF ARCHER"},
      {21, "ELF ARCHER"}, {22, "BARBARIAN"}, {25, "BARBARIAN"}, {26, "SENTINEL"}, {29, "SENTINEL"},
      {30, ""}, {42, ""}, {43, "WIZARD"}, {45, "WIZARD"}, {46, "GREAT MAGE"}, {48, "GREAT MAGE"},
      {49, "DEMON"}, {51, "DEMON"}, {52, "DEMONESS"}, {54, "DEMONESS"}, {55, "DRUID LEADER"},
      {56, "DRUID LEADER"}, {57, "DARK PRIEST"}, {58, "DARK PRIEST"}, {59, "GREAT WIZARD"},
      {60, "GREAT WIZARD"}, {61, "SLIME"}, {64, "SLIME"}, {65, "SKELETON"}, {68, "SKELETON"},
      {69, "BERSERKER"}, {71, "BERSERKER"}, {72, "GNOME WARRIOR"}, {74, "GNOME WARRIOR"},
      {75, "GHOUL"}, {77, "GHOUL"}, {78, "GIANT SLIME"}, {80, "GIANT SLIME"}, {81, "WERE-RAT"},
      {82, "WERE-RAT"}, {83, "GIANT BERSERKER"}, {84, "GIANT BERSERKER"}, {85, "GIANT SKELETON"},
      {86, "GIANT SKELETON"}, {87, "GNOME LORD"}, {88, "MASTER MAGE"}, {89, ""}, {130, ""},
      {131, "ORLAN VESSIK"}, {132, "TOBRIN HALLEDE"},
  };
  for (const auto& [roll, name] : cases) {
    const combat::EnemyKind* kind = combat::kindForRoll(static_cast<float>(roll));
    EXPECT_EQ(kind ? std::string(kind->name) : std::string(), name) << "roll " << roll;
  }
}

TEST(Redraw, OnlyTheFourteenRollsBelowLevelTwentyAreDrawnAgain) {
  for (int roll = 1; roll <= 132; ++roll) {
    const bool listed = (roll >= 55 && roll <= 60) || (roll >= 81 && roll <= 88);
    EXPECT_EQ(combat::isRedrawn(19, static_cast<float>(roll)), listed) << roll;
    EXPECT_EQ(combat::isRedrawn(1, static_cast<float>(roll)), listed) << roll;
    EXPECT_FALSE(combat::isRedrawn(20, static_cast<float>(roll))) << roll;
    EXPECT_FALSE(combat::isRedrawn(21, static_cast<float>(roll))) << roll;
  }
}

// A reseed from the clock comes before every encounter roll, redraws
// included; the enemy's set-up draws follow without one.
TEST(Reseeding, EveryRollIsDrawnAfterAFreshSeedFromTheClock) {
  EncounterFixture f;
  f.keys.setClock(45296.07f);
  f.game.character.level = 10;
  for (const int roll : {55, 88, 60, 81, 43}) f.draws->pushRoll(roll, 130);
  f.start();
  EXPECT_EQ(f.draws->log, "SRSRSRSRSR" + std::string(9, 'd'));  // WIZARD has spell points: nine draws
  EXPECT_EQ(f.game.enemy.name, "WIZARD");
  EXPECT_EQ(f.game.rolls.encounterRoll, 43.0f);
  EXPECT_EQ(f.draws->lastSeed, 45296.07f);

  f.draws->pushRoll(14, 130);
  f.start();
  EXPECT_EQ(f.draws->log, "SR" + std::string(8, 'd'));  // PICK POCKET: eight draws
  f.draws->pushRoll(5, 130);
  f.start();
  EXPECT_EQ(f.draws->log, "SR");  // no enemy, no set-up
}

// Level 10 with the game's own generator: encounters stay in the band and
// never show one of the eight kinds drawn again.
struct Met {
  std::set<float> rolls;
  std::set<std::string> kinds;
  int noBattle = 0;
};

Met meetEncounters(CombatFixture& f, int encounters) {
  Met met;
  f.game.character.level = 10;
  for (int i = 0; i < encounters; ++i) {
    f.game.enemy = combat::Enemy{};
    f.keys.pushKeys("x");
    combat::encounterStart(f.game);
    EXPECT_FALSE(combat::isRedrawn(10, f.game.rolls.encounterRoll));
    met.rolls.insert(f.game.rolls.encounterRoll);
    if (f.game.enemy.present()) {
      met.kinds.insert(f.game.enemy.name);
    } else {
      ++met.noBattle;
    }
  }
  return met;
}

TEST(Reseeding, AClockThatMovesOnGivesEveryKindOfTheBand) {
  CombatFixture f;
  f.console.setRandomSource(std::make_unique<console::Lcg24>());
  float clock = 36000;
  f.keys.onKeyWait([&](const console::Screen&) { f.keys.setClock(clock += 0.37f); });
  const Met met = meetEncounters(f, 3000);
  EXPECT_EQ(met.kinds, kMiddleBandKinds);
  EXPECT_GT(met.noBattle, 0);
}

// Seeding again with the same clock reading keeps the low bits that every
// draw advances, so a clock that never moves still gives many different
// rolls instead of one roll over and over (which would also never get past
// a roll that is drawn again).
TEST(Reseeding, AStoppedClockDoesNotRestartTheSameDraws) {
  CombatFixture f;
  f.console.setRandomSource(std::make_unique<console::Lcg24>());
  f.keys.setClock(36000.5f);
  const Met met = meetEncounters(f, 3000);
  EXPECT_GE(met.rolls.size(), 30u);
  for (const std::string& kind : met.kinds) EXPECT_EQ(kMiddleBandKinds.count(kind), 1u) << kind;
}

// The announcement of an enemy: "YOU ARE FIGHTING A LEVEL" and the level in
// the screen form, the name below, "PRESS ANY KEY" at row 19; afterwards the
// message box is empty and the colour bright white.
TEST(Announcement, AGhoulOfLevelTwelve) {
  EncounterFixture f;
  KeyWaits shown(f.keys);
  f.game.character.level = 12;
  f.draws->pushRoll(75, 130);
  f.draws->setUpDraw = 0;  // the lowest level of a ghoul: 12
  f.start();
  ASSERT_EQ(f.game.enemy.name, "GHOUL");
  ASSERT_EQ(shown.screens.size(), 1u);
  const console::Screen& at = shown.at(0);
  EXPECT_EQ(at.text(16, 44, 76), "   YOU ARE FIGHTING A LEVEL 12   ");
  EXPECT_EQ(at.text(17, 44, 76), "   GHOUL                         ");
  EXPECT_EQ(at.text(18, 44, 76), "                                 ");
  EXPECT_EQ(at.text(19, 44, 76), "   PRESS ANY KEY                 ");
  EXPECT_EQ(testing_support::colorRow(at, 16, 44, 76), "...CCC.CCC.CCCCCCCC.C.CCCCC.CC...");
  EXPECT_EQ(testing_support::colorRow(at, 17, 44, 76), "...CCCCC.........................");
  EXPECT_EQ(testing_support::colorRow(at, 19, 44, 76), "...FFFFF.FFF.FFF.................");
  for (int row = 16; row <= 21; ++row) EXPECT_EQ(f.screen().text(row, 46, 74), std::string(29, ' ')) << row;
  EXPECT_EQ(f.screen().color(), 15);
}

TEST(Announcement, NoBattleStandsOneRowHigher) {
  EncounterFixture f;
  KeyWaits shown(f.keys);
  f.draws->pushRoll(30, 40);
  f.start();
  const console::Screen& at = shown.at(0);
  EXPECT_EQ(at.text(16, 44, 76), "   NO BATTLE                     ");
  EXPECT_EQ(at.text(17, 44, 76), "                                 ");
  EXPECT_EQ(at.text(18, 44, 76), "   PRESS ANY KEY                 ");
  EXPECT_EQ(at.text(19, 44, 76), "                                 ");
  EXPECT_EQ(testing_support::colorRow(at, 16, 44, 76), "...CC.CCCCCC.....................");
  EXPECT_EQ(testing_support::colorRow(at, 18, 44, 76), "...FFFFF.FFF.FFF.................");
  EXPECT_EQ(f.game.anyKey, 'x');
  for (int row = 16; row <= 21; ++row) EXPECT_EQ(f.screen().text(row, 46, 74), std::string(29, ' ')) << row;
}

}  // namespace
