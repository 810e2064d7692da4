// The enemy roster: a few kinds worked out by hand from the game's rules, the
// rules every kind keeps (its class, its ranges, the attack factors and spell
// points of its place), every kind at the ends of its ranges, the order and
// number of draws.
#include "combat/enemy_roster.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "combat/encounters.h"
#include "combat_fixture.h"

namespace {

using combat::Enemy;
using combat::EnemyKind;
using combat::enemyRoster;
using testing_support::CombatFixture;
using testing_support::kLargestDraw;

// Level, experience, gold, strength, intelligence, agility, luck, maximum HP, maximum SP.
using Stats = std::array<int, 9>;

Stats statsOf(const Enemy& e) {
  auto whole = [](float x) { return static_cast<int>(x); };
  return {whole(e.level), whole(e.expReward), whole(e.goldReward), whole(e.strength), whole(e.intelligence),
          whole(e.agility), whole(e.luck), whole(e.maxHp), whole(e.maxSp)};
}

// The kind's ranges in the order of Stats; a kind without spell points has
// none to draw, and its maximum SP is 0.
std::array<combat::Range, 9> rangesOf(const EnemyKind& kind) {
  return {kind.level, kind.experience, kind.gold, kind.strength, kind.intelligence,
          kind.agility, kind.luck, kind.maxHp, kind.maxSp.value_or(combat::Range{0, 0})};
}

Stats lowestOf(const EnemyKind& kind) {
  Stats out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = rangesOf(kind)[i].min;
  return out;
}

Stats highestOf(const EnemyKind& kind) {
  Stats out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = rangesOf(kind)[i].max;
  return out;
}

bool hasSpellPoints(const EnemyKind& kind) { return kind.maxSp.has_value(); }

// The game's rules by a kind's place in the roster (1 to 27): the eleven
// casters strike with intelligence and luck and have spell points, the
// thief and the fighters (12 to 25) strike with strength and luck and have
// none, the two programmers (26 and 27) strike with strength and
// intelligence and have spell points.
enum class Group { Caster, Fighter, Programmer };

Group groupOf(std::size_t place) {
  if (place <= 11) return Group::Caster;
  return place <= 25 ? Group::Fighter : Group::Programmer;
}

// floor(A × B × weapon attack × level / 35), A and B the statistics the
// kind's group strikes with.
int maxAttackByTheRule(std::size_t place, const Stats& s, int weaponAttack) {
  constexpr std::size_t kLevel = 0, kStrength = 3, kIntelligence = 4, kLuck = 6;
  const auto [a, b] = [&]() -> std::pair<int, int> {
    switch (groupOf(place)) {
      case Group::Caster: return {s[kIntelligence], s[kLuck]};
      case Group::Fighter: return {s[kStrength], s[kLuck]};
      case Group::Programmer: break;
    }
    return {s[kStrength], s[kIntelligence]};
  }();
  return static_cast<int>(std::floor(static_cast<double>(a) * b * weaponAttack * s[kLevel] / 35));
}

// --- A few kinds worked out by hand ---

struct HandWorked {
  const char* name;
  const char* className;
  Stats lowest;   // every draw 0
  Stats highest;  // every draw the largest below 1
  const char* weaponName;
  int weaponAttack;
  int lowestMaxAttack;
  int highestMaxAttack;
};

// From the roster's ranges in the game's rules, the maximum attack worked out
// by hand. A caster strikes with intelligence × luck, a fighter with
// strength × luck, a programmer with strength × intelligence.
const std::array<HandWorked, 3> kHandWorked = {{
    // floor(8 × 5 × 6 × 1 / 35) = floor(6.86); floor(25 × 8 × 6 × 4 / 35) = floor(137.14)
    {"APPRENTICE MAGE", "MAGIC USER", {1, 28, 1275, 5, 8, 5, 5, 600, 6500}, {4, 235, 9500, 8, 25, 8, 8, 2800, 14000},
     "DAGGER", 6, 6, 137},
    // floor(25 × 20 × 62 × 12 / 35) = floor(10628.57); 35 × 35 × 62 × 20 / 35 = 43400
    {"GHOUL", "FIGHTER", {12, 250, 45000, 25, 15, 5, 20, 110000, 0}, {20, 2100, 85000, 35, 35, 20, 35, 310000, 0},
     "SWORD OF DEATH", 62, 10628, 43400},
    // 30 × 35 × 120 × 35 / 35 = 126000; 45 × 50 × 120 × 35 / 35 = 270000
    {"TOBRIN HALLEDE", "PROGRAMMER", {35, 5600, 245000, 30, 35, 15, 20, 750000, 550000},
     {35, 10000, 450000, 45, 50, 30, 35, 975000, 750000}, "SWORD OF THE UNDEAD", 120, 126000, 270000},
}};

TEST(Roster, AFewKindsAtTheExtremesOfTheirRangesAsWorkedOutByHand) {
  for (const HandWorked& want : kHandWorked) {
    const EnemyKind* kind = combat::findEnemyKind(want.name);
    ASSERT_NE(kind, nullptr) << want.name;
    for (const double draw : {0.0, kLargestDraw}) {
      SCOPED_TRACE(std::string(want.name) + (draw == 0.0 ? ", every draw 0" : ", every draw the largest"));
      CombatFixture f;
      f.draws->setThen(draw);
      combat::setUpEnemy(f.game, *kind);
      const Enemy& e = f.game.enemy;
      const bool lowest = draw == 0.0;
      EXPECT_EQ(e.className, want.className);
      EXPECT_EQ(statsOf(e), lowest ? want.lowest : want.highest);
      EXPECT_EQ(e.weaponName, want.weaponName);
      EXPECT_EQ(e.weaponAttack, static_cast<float>(want.weaponAttack));
      EXPECT_EQ(e.maxAttack, static_cast<float>(lowest ? want.lowestMaxAttack : want.highestMaxAttack));
    }
  }
}

// --- What every kind keeps to ---

TEST(Roster, EveryKindHasAClassOfTheGameAndRangesInOrderThatItsNumbersHoldExactly) {
  const std::set<std::string_view> classes = {"MAGIC USER", "MASTER", "THEIF", "FIGHTER", "PROGRAMMER"};
  for (const EnemyKind& kind : enemyRoster) {
    SCOPED_TRACE(std::string(kind.name));
    EXPECT_FALSE(kind.name.empty());
    EXPECT_TRUE(classes.contains(kind.className)) << kind.className;
    EXPECT_FALSE(kind.weaponName.empty());
    EXPECT_GT(kind.weaponAttack, 0);
    EXPECT_GE(kind.level.min, 1);
    for (const combat::Range& range : rangesOf(kind)) {
      EXPECT_GE(range.min, 0);
      EXPECT_LE(range.min, range.max);
      EXPECT_LT(range.max, 1 << 24) << "beyond the whole numbers a single-precision number holds exactly";
    }
  }
}

TEST(Roster, AttackFactorsAndSpellPointsFollowTheKindsPlaceNotItsClass) {
  for (std::size_t place = 1; place <= enemyRoster.size(); ++place) {
    const EnemyKind& kind = enemyRoster[place - 1];
    SCOPED_TRACE(std::string(kind.name) + ", row " + std::to_string(place));
    const Group group = groupOf(place);
    EXPECT_EQ(hasSpellPoints(kind), group != Group::Fighter);
    const combat::AttackFactors expected = group == Group::Caster    ? combat::AttackFactors::IntelligenceLuck
                                           : group == Group::Fighter ? combat::AttackFactors::StrengthLuck
                                                                     : combat::AttackFactors::StrengthIntelligence;
    EXPECT_EQ(kind.attackFactors, expected);
  }
  // The two of class MASTER strike differently.
  EXPECT_EQ(combat::findEnemyKind("MASTER MAGE")->className, combat::findEnemyKind("GNOME LORD")->className);
  EXPECT_NE(combat::findEnemyKind("MASTER MAGE")->attackFactors, combat::findEnemyKind("GNOME LORD")->attackFactors);
}

// Every draw 0 gives each range's minimum, the largest draw its maximum, with
// one draw per statistic (none for the spell points of a kind without them)
// and the maximum attack of the rule for the kind's place.
class EveryKindSetUp : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryKindSetUp, TakesTheEndsOfItsRangesAndTheMaximumAttackOfItsPlace) {
  const std::size_t place = GetParam() + 1;
  const EnemyKind& kind = enemyRoster[GetParam()];
  for (const double draw : {0.0, kLargestDraw}) {
    SCOPED_TRACE(draw);
    CombatFixture f;
    f.draws->setThen(draw);
    combat::setUpEnemy(f.game, kind);
    const Enemy& e = f.game.enemy;
    const Stats want = draw == 0.0 ? lowestOf(kind) : highestOf(kind);
    EXPECT_EQ(e.name, kind.name);
    EXPECT_EQ(e.className, kind.className);
    EXPECT_EQ(statsOf(e), want);
    EXPECT_EQ(e.hp, e.maxHp);
    EXPECT_EQ(e.sp, e.maxSp);
    EXPECT_EQ(e.weaponName, kind.weaponName);
    EXPECT_EQ(e.weaponAttack, static_cast<float>(kind.weaponAttack));
    EXPECT_EQ(e.maxAttack, static_cast<float>(maxAttackByTheRule(place, want, kind.weaponAttack)));
    EXPECT_EQ(f.draws->taken(), hasSpellPoints(kind) ? 9u : 8u);
    EXPECT_EQ(f.draws->reseeds(), 0u);
  }
}

// Test names from the kinds' names: "WERE-RAT" becomes WERE_RAT; a row
// without a name is named by its place, so that the tests still run and say so.
std::string kindTestName(const ::testing::TestParamInfo<std::size_t>& param) {
  std::string name(enemyRoster[param.param].name);
  if (name.empty()) name = "ROW_" + std::to_string(param.param + 1);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EveryKindSetUp, ::testing::Range<std::size_t>(0, combat::kEnemyKindCount),
                         kindTestName);

// The two programmers, whatever the draws, are of level 35 with the sword of
// the undead and strike with 126000 to 270000.
TEST(Roster, TheProgrammersAreAlwaysOfLevel35WithTheSwordOfTheUndead) {
  for (const char* name : {"ORLAN VESSIK", "TOBRIN HALLEDE"}) {
    for (const double draw : {0.0, 0.5, kLargestDraw}) {
      CombatFixture f;
      f.draws->setThen(draw);
      combat::setUpEnemy(f.game, *combat::findEnemyKind(name));
      EXPECT_EQ(f.game.enemy.level, 35.0f) << name;
      EXPECT_EQ(f.game.enemy.weaponName, "SWORD OF THE UNDEAD");
      EXPECT_EQ(f.game.enemy.weaponAttack, 120.0f);
      EXPECT_GE(f.game.enemy.maxAttack, 126000.0f) << name;
      EXPECT_LE(f.game.enemy.maxAttack, 270000.0f) << name;
    }
  }
}

// Every roll the encounters can draw sets up a kind of the roster or none,
// and every kind of the roster is met by some roll.
TEST(Roster, EveryKindIsMetByARollAndEveryRollMeetsAKindOfTheRoster) {
  std::set<const EnemyKind*> met;
  for (int roll = 1; roll <= 132; ++roll) {
    const EnemyKind* kind = combat::kindForRoll(static_cast<float>(roll));
    if (kind == nullptr) continue;
    EXPECT_TRUE(kind >= enemyRoster.data() && kind < enemyRoster.data() + enemyRoster.size()) << roll;
    met.insert(kind);
  }
  EXPECT_EQ(met.size(), enemyRoster.size());
}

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
  for (std::size_t place = 0; place < 9; ++place) {
    SCOPED_TRACE(place);
    CombatFixture f;
    for (std::size_t i = 0; i < 9; ++i) f.draws->push(i == place ? kLargestDraw : 0.0);
    combat::setUpEnemy(f.game, kind);
    Stats expected = lowestOf(kind);
    expected[place] = highestOf(kind)[place];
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
    const EnemyKind& kind = enemyRoster[row];
    const Stats lowest = lowestOf(kind);
    const Stats highest = highestOf(kind);
    const float lowestMaxAttack = static_cast<float>(maxAttackByTheRule(row + 1, lowest, kind.weaponAttack));
    const float highestMaxAttack = static_cast<float>(maxAttackByTheRule(row + 1, highest, kind.weaponAttack));
    for (int i = 0; i < 300; ++i) {
      combat::setUpEnemy(f.game, kind);
      const Stats stats = statsOf(f.game.enemy);
      for (std::size_t s = 0; s < stats.size(); ++s) {
        ASSERT_GE(stats[s], lowest[s]) << kind.name << " statistic " << s;
        ASSERT_LE(stats[s], highest[s]) << kind.name << " statistic " << s;
      }
      ASSERT_EQ(f.game.enemy.hp, f.game.enemy.maxHp);
      ASSERT_EQ(f.game.enemy.sp, f.game.enemy.maxSp);
      ASSERT_GE(f.game.enemy.maxAttack, lowestMaxAttack) << kind.name;
      ASSERT_LE(f.game.enemy.maxAttack, highestMaxAttack) << kind.name;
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
