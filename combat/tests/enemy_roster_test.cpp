// The enemy roster: every kind at the extremes of its ranges, the worked
// examples of the maximum attack, the order and number of draws.
#include "combat/enemy_roster.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "combat_fixture.h"

namespace {

using combat::Enemy;
using combat::EnemyKind;
using combat::enemyRoster;
using testing_support::CombatFixture;
using testing_support::kLargestDraw;

// Level, experience, gold, strength, intelligence, agility, luck, maximum HP, maximum SP.
using Stats = std::array<int, 9>;

struct Extremes {
  const char* name;
  const char* className;
  Stats lowest;   // every draw 0
  Stats highest;  // every draw the largest below 1
  const char* weaponName;
  int weaponAttack;
  int lowestMaxAttack;
  int highestMaxAttack;
};

// The roster in its order, with the maximum attack worked out by hand from
// each kind's attack factors.
constexpr std::array<Extremes, 27> kExtremes = {{
    {"APPRENTICE MAGE", "MAGIC USER", {1, 28, 1275, 5, 8, 5, 5, 600, 6500}, {4, 235, 9500, 8, 25, 8, 8, 2800, 14000}, "DAGGER", 6, 6, 137},
    {"DRUID", "MAGIC USER", {1, 70, 3750, 5, 12, 5, 5, 800, 9000}, {7, 425, 10000, 10, 28, 12, 10, 7500, 18000}, "POWER WAND", 13, 22, 728},
    {"PRIEST", "MAGIC USER", {3, 150, 8750, 8, 15, 5, 5, 3800, 34000}, {10, 740, 23000, 15, 32, 15, 15, 12500, 75000}, "MAGICAL ORB", 22, 141, 3017},
    {"WIZARD", "MAGIC USER", {7, 350, 12000, 8, 20, 8, 8, 8500, 88000}, {13, 1100, 45000, 18, 35, 15, 18, 22000, 195000}, "MAGICAL SEPTER", 28, 896, 6552},
    {"GREAT MAGE", "MAGIC USER", {10, 750, 18000, 8, 22, 8, 10, 22000, 100000}, {17, 1800, 76000, 20, 38, 15, 20, 65000, 235000}, "DISTAFF", 32, 2011, 11812},
    {"DEMON", "MAGIC USER", {16, 900, 22000, 8, 25, 8, 10, 40000, 125000}, {22, 2000, 95000, 22, 40, 15, 22, 125000, 340000}, "MAGIC TRIDENT", 40, 4571, 22125},
    {"DEMONESS", "MAGIC USER", {20, 1400, 35000, 10, 28, 10, 15, 65000, 175000}, {28, 3200, 125000, 25, 42, 20, 25, 200000, 420000}, "ENCHANTED SWORD", 45, 10800, 37800},
    {"DRUID LEADER", "MAGIC USER", {24, 1600, 45000, 10, 30, 10, 15, 98000, 225000}, {30, 4500, 190000, 28, 45, 30, 30, 275000, 540000}, "ENERGY ORB", 48, 14811, 55542},
    {"DARK PRIEST", "MAGIC USER", {28, 1800, 45000, 10, 30, 10, 15, 105000, 245000}, {32, 4800, 190000, 28, 45, 30, 30, 340000, 600000}, "CANE OF CORATH", 50, 18000, 61714},
    {"GREAT WIZARD", "MAGIC USER", {30, 2000, 50000, 10, 35, 10, 20, 120000, 260000}, {35, 5000, 200000, 30, 45, 30, 35, 395000, 625000}, "SEPTER OF RA", 55, 33000, 86625},
    {"MASTER MAGE", "MASTER", {32, 2200, 65000, 10, 35, 10, 20, 225000, 300000}, {35, 5500, 225000, 30, 50, 30, 40, 450000, 750000}, "MAGICAL DISTAFF", 58, 37120, 116000},
    {"PICK POCKET", "THEIF", {1, 18, 5000, 5, 20, 25, 20, 400, 0}, {5, 175, 25000, 20, 30, 40, 35, 1400, 0}, "SWITCH BLADE", 7, 20, 700},
    {"ELF ARCHER", "FIGHTER", {1, 30, 4000, 15, 5, 10, 15, 1200, 0}, {7, 275, 15000, 25, 30, 20, 35, 7500, 0}, "LONG BOW", 9, 57, 1575},
    {"BARBARIAN", "FIGHTER", {1, 45, 14000, 15, 5, 10, 5, 3000, 0}, {9, 375, 25000, 30, 15, 25, 20, 12750, 0}, "SHORT SWORD", 13, 27, 2005},
    {"SENTINEL", "FIGHTER", {4, 90, 20000, 15, 15, 20, 15, 8500, 0}, {10, 575, 40000, 30, 30, 40, 20, 18000, 0}, "SABER", 16, 411, 2742},
    {"SLIME", "FIGHTER", {4, 90, 22000, 15, 5, 15, 15, 21000, 0}, {11, 750, 45000, 30, 20, 25, 20, 45000, 0}, "BANE SWORD", 20, 514, 3771},
    {"SKELETON", "FIGHTER", {7, 130, 22000, 20, 5, 10, 10, 46000, 0}, {14, 1000, 45000, 35, 15, 20, 25, 95000, 0}, "BONE DAGGER", 22, 880, 7700},
    {"BERSERKER", "FIGHTER", {8, 165, 24000, 15, 5, 10, 10, 70000, 0}, {14, 1175, 60000, 35, 15, 20, 35, 145000, 0}, "LONG SWORD", 30, 1028, 14700},
    {"GNOME WARRIOR", "FIGHTER", {9, 175, 30000, 15, 5, 10, 10, 90000, 0}, {15, 1200, 65000, 30, 20, 25, 30, 225000, 0}, "BATTLE AXE", 45, 1735, 17357},
    {"GHOUL", "FIGHTER", {12, 250, 45000, 25, 15, 5, 20, 110000, 0}, {20, 2100, 85000, 35, 35, 20, 35, 310000, 0}, "SWORD OF DEATH", 62, 10628, 43400},
    {"GIANT SLIME", "FIGHTER", {18, 400, 35000, 15, 5, 15, 5, 95000, 0}, {25, 2500, 145000, 30, 20, 30, 25, 600000, 0}, "THOR'S HAMMER", 60, 2314, 32142},
    {"WERE-RAT", "FIGHTER", {18, 450, 35000, 25, 15, 25, 20, 145000, 0}, {30, 3000, 185000, 35, 25, 40, 35, 415000, 0}, "PLATINUM DAGGER", 58, 14914, 60900},
    {"GIANT BERSERKER", "FIGHTER", {20, 750, 35000, 25, 5, 20, 10, 175000, 0}, {32, 3500, 200000, 40, 20, 40, 25, 460000, 0}, "GLITTERING SPEAR", 65, 9285, 59428},
    {"GIANT SKELETON", "FIGHTER", {25, 750, 65000, 35, 5, 20, 5, 180000, 0}, {35, 3000, 200000, 40, 25, 30, 15, 500000, 0}, "BONE KATANA", 65, 8125, 39000},
    {"GNOME LORD", "MASTER", {30, 750, 35000, 35, 5, 20, 5, 225000, 0}, {35, 4000, 200000, 50, 30, 35, 20, 545000, 0}, "MEGA AXE", 70, 10500, 70000},
    {"ORLAN VESSIK", "PROGRAMMER", {35, 5600, 245000, 30, 35, 15, 20, 750000, 750000}, {35, 10000, 450000, 45, 50, 30, 35, 900000, 900000}, "SWORD OF THE UNDEAD", 120, 126000, 270000},
    {"TOBRIN HALLEDE", "PROGRAMMER", {35, 5600, 245000, 30, 35, 15, 20, 750000, 550000}, {35, 10000, 450000, 45, 50, 30, 35, 975000, 750000}, "SWORD OF THE UNDEAD", 120, 126000, 270000},
}};

Stats statsOf(const Enemy& e) {
  auto whole = [](float x) { return static_cast<int>(x); };
  return {whole(e.level), whole(e.expReward), whole(e.goldReward), whole(e.strength), whole(e.intelligence),
          whole(e.agility), whole(e.luck), whole(e.maxHp), whole(e.maxSp)};
}

bool hasSpellPoints(const EnemyKind& kind) { return kind.maxSp.has_value(); }

class RosterExtremes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RosterExtremes, EveryDrawZeroGivesTheMinimaAndTheLargestDrawTheMaxima) {
  const Extremes& want = kExtremes[GetParam()];
  const EnemyKind& kind = enemyRoster[GetParam()];
  ASSERT_EQ(kind.name, want.name);
  for (const double draw : {0.0, kLargestDraw}) {
    SCOPED_TRACE(draw);
    CombatFixture f;
    f.draws->setThen(draw);
    combat::setUpEnemy(f.game, kind);
    const Enemy& e = f.game.enemy;
    const bool lowest = draw == 0.0;
    EXPECT_EQ(e.name, want.name);
    EXPECT_EQ(e.className, want.className);
    EXPECT_EQ(statsOf(e), lowest ? want.lowest : want.highest);
    EXPECT_EQ(e.hp, e.maxHp);
    EXPECT_EQ(e.sp, e.maxSp);
    EXPECT_EQ(e.weaponName, want.weaponName);
    EXPECT_EQ(e.weaponAttack, static_cast<float>(want.weaponAttack));
    EXPECT_EQ(e.maxAttack, static_cast<float>(lowest ? want.lowestMaxAttack : want.highestMaxAttack));
    EXPECT_EQ(f.draws->taken(), hasSpellPoints(kind) ? 9u : 8u);
    EXPECT_EQ(f.draws->reseeds(), 0u);
  }
}

// Test names from the kinds' names: "WERE-RAT" becomes WERE_RAT.
std::string kindTestName(const ::testing::TestParamInfo<std::size_t>& param) {
  std::string name = kExtremes[param.param].name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RosterExtremes, ::testing::Range<std::size_t>(0, 27), kindTestName);

TEST(Roster, KindsAreFoundByTheirUniqueNames) {
  std::set<std::string_view> names;
  for (const EnemyKind& kind : enemyRoster) {
    names.insert(kind.name);
    EXPECT_EQ(combat::findEnemyKind(kind.name), &kind) << kind.name;
  }
  EXPECT_EQ(names.size(), enemyRoster.size());
  EXPECT_EQ(combat::findEnemyKind("DRAGON"), nullptr);
  EXPECT_EQ(combat::findEnemyKind("ghoul"), nullptr);
  EXPECT_EQ(combat::findEnemyKind(""), nullptr);
}

// Each statistic takes its own draw, in the order level, experience, gold,
// strength, intelligence, agility, luck, maximum HP, maximum SP: a draw
// given to one place only moves that statistic.
TEST(Roster, TheDrawsFillTheStatisticsInTheirOrder) {
  const EnemyKind& kind = *combat::findEnemyKind("DEMONESS");
  const Extremes& want = kExtremes[6];
  for (std::size_t place = 0; place < 9; ++place) {
    SCOPED_TRACE(place);
    CombatFixture f;
    for (std::size_t i = 0; i < 9; ++i) f.draws->push(i == place ? kLargestDraw : 0.0);
    combat::setUpEnemy(f.game, kind);
    Stats expected = want.lowest;
    expected[place] = want.highest[place];
    EXPECT_EQ(statsOf(f.game.enemy), expected);
    EXPECT_EQ(f.draws->left(), 0u);
  }
}

TEST(Roster, AMasterMageAttacksWithIntelligenceAndLuckWhateverItsStrength) {
  // Level 32, intelligence 35, luck 20 come from draws of 0; strength from its extremes.
  for (const double strengthDraw : {0.0, kLargestDraw}) {
    CombatFixture f;
    for (const double draw : {0.0, 0.5, 0.5, strengthDraw, 0.0, 0.5, 0.0, 0.5, 0.5}) f.draws->push(draw);
    combat::setUpEnemy(f.game, *combat::findEnemyKind("MASTER MAGE"));
    EXPECT_EQ(f.game.enemy.strength, strengthDraw == 0.0 ? 10.0f : 30.0f);
    EXPECT_EQ(f.game.enemy.maxAttack, 37120.0f);  // floor(35 × 20 × 58 × 32 / 35)
  }
}

// A draw in the middle lands where min + floor(r × span) says, also in the
// widest span of the roster (505001 values of maximum HP).
TEST(Roster, DrawsInsideARangeAreFlooredExactly) {
  struct Case {
    double draw;
    float maxHp;
  };
  const double span = 505001;
  const std::array<Case, 4> cases = {{
      {1 / span, 95001},
      {1 / span - 1.0 / 16777216, 95000},
      {0.5, 95000 + 252500},
      {(span - 1) / span, 600000},
  }};
  for (const Case& c : cases) {
    CombatFixture f;
    for (int i = 0; i < 7; ++i) f.draws->push(0.0);
    f.draws->push(c.draw);
    combat::setUpEnemy(f.game, *combat::findEnemyKind("GIANT SLIME"));
    EXPECT_EQ(f.game.enemy.maxHp, c.maxHp) << c.draw;
  }
}

// With the game's own generator, every set-up of every kind stays within its
// ranges and starts at full HP and SP; the kinds without spell points have none.
TEST(Roster, TheGameGeneratorKeepsEveryKindWithinItsRanges) {
  CombatFixture f;
  f.console.setRandomSource(std::make_unique<console::Lcg24>());
  for (std::size_t row = 0; row < enemyRoster.size(); ++row) {
    const Extremes& want = kExtremes[row];
    for (int i = 0; i < 300; ++i) {
      combat::setUpEnemy(f.game, enemyRoster[row]);
      const Stats stats = statsOf(f.game.enemy);
      for (std::size_t s = 0; s < stats.size(); ++s) {
        ASSERT_GE(stats[s], want.lowest[s]) << want.name << " statistic " << s;
        ASSERT_LE(stats[s], want.highest[s]) << want.name << " statistic " << s;
      }
      ASSERT_EQ(f.game.enemy.hp, f.game.enemy.maxHp);
      ASSERT_EQ(f.game.enemy.sp, f.game.enemy.maxSp);
      ASSERT_GE(f.game.enemy.maxAttack, static_cast<float>(want.lowestMaxAttack)) << want.name;
      ASSERT_LE(f.game.enemy.maxAttack, static_cast<float>(want.highestMaxAttack)) << want.name;
    }
  }
}

TEST(Roster, SettingUpReplacesTheWholeEnemyAndDrawsNothingOnTheScreen) {
  CombatFixture f;
  f.game.enemy.name = "OLD";
  f.game.enemy.hp = -5;
  f.game.enemy.sp = 77;
  f.game.enemy.maxSp = 77;
  f.game.enemy.weaponName = std::string(19, ' ');
  f.game.rolls.encounterRoll = 14;
  f.draws->setThen(0.0);
  const auto revision = f.screen().revision();
  combat::setUpEnemy(f.game, *combat::findEnemyKind("PICK POCKET"));
  EXPECT_EQ(f.game.enemy.name, "PICK POCKET");
  EXPECT_EQ(f.game.enemy.hp, 400.0f);
  EXPECT_EQ(f.game.enemy.sp, 0.0f);
  EXPECT_EQ(f.game.enemy.maxSp, 0.0f);
  EXPECT_EQ(f.game.enemy.weaponName, "SWITCH BLADE");
  EXPECT_EQ(f.game.rolls.encounterRoll, 14.0f);
  EXPECT_EQ(f.screen().revision(), revision);
}

}  // namespace
