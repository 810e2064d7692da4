// The enemy roster as a table, and the set-up of one enemy from its kind.
#include "enemy_roster.h"

#include <cmath>

#include "console/game_number.h"

namespace combat {
namespace {

// Turns one row of fixed ranges into a concrete opponent. A caller obtains a row, for instance by
// name through findEnemyKind, and passes it to setUpEnemy, which writes straight into the game's
// shared Enemy record. The numeric ranges go through drawInRange, and each call there uses up one
// random number from the console. The maximum attack is then worked out from the values already
// drawn, so it has to come after them. Changing the number or order of draws shifts the results of
// later rolls that use the same random source.
constexpr auto kIntLuck = AttackFactors::IntelligenceLuck;
constexpr auto kStrLuck = AttackFactors::StrengthLuck;
constexpr auto kStrInt = AttackFactors::StrengthIntelligence;
// An empty optional rather than Range{0, 0}: both would end in 0 spell points, but a zero range
// would still use up a draw.
constexpr std::optional<Range> kNoSp = std::nullopt;

// The maximum attack divides the product of the factors by this, for every kind.
constexpr double kAttackDivisor = 35;

}  // namespace

// clang-format off
const std::array<EnemyKind, kEnemyKindCount> enemyRoster = {{
//   name               class         level     experience    gold              str       int       agi       luck      maximum HP        maximum SP        weapon                 attack  factors
    {"APPRENTICE MAGE", "MAGIC USER", {1, 4},   {28, 235},    {1275, 9500},     {5, 8},   {8, 25},  {5, 8},   {5, 8},   {600, 2800},      Range{6500, 14000},   "DAGGER",              6,   kIntLuck},
    {"DRUID",           "MAGIC USER", {1, 7},   {70, 425},    {3750, 10000},    {5, 10},  {12, 28}, {5, 12},  {5, 10},  {800, 7500},      Range{9000, 18000},   "POWER WAND",          13,  kIntLuck},
    {"PRIEST",          "MAGIC USER", {3, 10},  {150, 740},   {8750, 23000},    {8, 15},  {15, 32}, {5, 15},  {5, 15},  {3800, 12500},    Range{34000, 75000},  "MAGICAL ORB",         22,  kIntLuck},
    {"WIZARD",          "MAGIC USER", {7, 13},  {350, 1100},  {12000, 45000},   {8, 18},  {20, 35}, {8, 15},  {8, 18},  {8500, 22000},    Range{88000, 195000}, "MAGICAL SEPTER",      28,  kIntLuck},
    {"GREAT MAGE",      "MAGIC USER", {10, 17}, {750, 1800},  {18000, 76000},   {8, 20},  {22, 38}, {8, 15},  {10, 20}, {22000, 65000},   Range{100000, 235000}, "DISTAFF",            32,  kIntLuck},
    {"DEMON",           "MAGIC USER", {16, 22}, {900, 2000},  {22000, 95000},   {8, 22},  {25, 40}, {8, 15},  {10, 22}, {40000, 125000},  Range{125000, 340000}, "MAGIC TRIDENT",      40,  kIntLuck},
    {"DEMONESS",        "MAGIC USER", {20, 28}, {1400, 3200}, {35000, 125000},  {10, 25}, {28, 42}, {10, 20}, {15, 25}, {65000, 200000},  Range{175000, 420000}, "ENCHANTED SWORD",    45,  kIntLuck},
    {"DRUID LEADER",    "MAGIC USER", {24, 30}, {1600, 4500}, {45000, 190000},  {10, 28}, {30, 45}, {10, 30}, {15, 30}, {98000, 275000},  Range{225000, 540000}, "ENERGY ORB",         48,  kIntLuck},
    {"DARK PRIEST",     "MAGIC USER", {28, 32}, {1800, 4800}, {45000, 190000},  {10, 28}, {30, 45}, {10, 30}, {15, 30}, {105000, 340000}, Range{245000, 600000}, "CANE OF CORATH",     50,  kIntLuck},
    {"GREAT WIZARD",    "MAGIC USER", {30, 35}, {2000, 5000}, {50000, 200000},  {10, 30}, {35, 45}, {10, 30}, {20, 35}, {120000, 395000}, Range{260000, 625000}, "SEPTER OF RA",       55,  kIntLuck},
    {"MASTER MAGE",     "MASTER",     {32, 35}, {2200, 5500}, {65000, 225000},  {10, 30}, {35, 50}, {10, 30}, {20, 40}, {225000, 450000}, Range{300000, 750000}, "MAGICAL DISTAFF",    58,  kIntLuck},
    {"PICK POCKET",     "THEIF",      {1, 5},   {18, 175},    {5000, 25000},    {5, 20},  {20, 30}, {25, 40}, {20, 35}, {400, 1400},      kNoSp,                "SWITCH BLADE",        7,   kStrLuck},
    {"ELF ARCHER",      "FIGHTER",    {1, 7},   {30, 275},    {4000, 15000},    {15, 25}, {5, 30},  {10, 20}, {15, 35}, {1200, 7500},     kNoSp,                "LONG BOW",            9,   kStrLuck},
    {"BARBARIAN",       "FIGHTER",    {1, 9},   {45, 375},    {14000, 25000},   {15, 30}, {5, 15},  {10, 25}, {5, 20},  {3000, 12750},    kNoSp,                "SHORT SWORD",         13,  kStrLuck},
    {"SENTINEL",        "FIGHTER",    {4, 10},  {90, 575},    {20000, 40000},   {15, 30}, {15, 30}, {20, 40}, {15, 20}, {8500, 18000},    kNoSp,                "SABER",               16,  kStrLuck},
    {"SLIME",           "FIGHTER",    {4, 11},  {90, 750},    {22000, 45000},   {15, 30}, {5, 20},  {15, 25}, {15, 20}, {21000, 45000},   kNoSp,                "BANE SWORD",          20,  kStrLuck},
    {"SKELETON",        "FIGHTER",    {7, 14},  {130, 1000},  {22000, 45000},   {20, 35}, {5, 15},  {10, 20}, {10, 25}, {46000, 95000},   kNoSp,                "BONE DAGGER",         22,  kStrLuck},
    {"BERSERKER",       "FIGHTER",    {8, 14},  {165, 1175},  {24000, 60000},   {15, 35}, {5, 15},  {10, 20}, {10, 35}, {70000, 145000},  kNoSp,                "LONG SWORD",          30,  kStrLuck},
    {"GNOME WARRIOR",   "FIGHTER",    {9, 15},  {175, 1200},  {30000, 65000},   {15, 30}, {5, 20},  {10, 25}, {10, 30}, {90000, 225000},  kNoSp,                "BATTLE AXE",          45,  kStrLuck},
    {"GHOUL",           "FIGHTER",    {12, 20}, {250, 2100},  {45000, 85000},   {25, 35}, {15, 35}, {5, 20},  {20, 35}, {110000, 310000}, kNoSp,                "SWORD OF DEATH",      62,  kStrLuck},
    {"GIANT SLIME",     "FIGHTER",    {18, 25}, {400, 2500},  {35000, 145000},  {15, 30}, {5, 20},  {15, 30}, {5, 25},  {95000, 600000},  kNoSp,                "THOR'S HAMMER",       60,  kStrLuck},
    {"WERE-RAT",        "FIGHTER",    {18, 30}, {450, 3000},  {35000, 185000},  {25, 35}, {15, 25}, {25, 40}, {20, 35}, {145000, 415000}, kNoSp,                "PLATINUM DAGGER",     58,  kStrLuck},
    {"GIANT BERSERKER", "FIGHTER",    {20, 32}, {750, 3500},  {35000, 200000},  {25, 40}, {5, 20},  {20, 40}, {10, 25}, {175000, 460000}, kNoSp,                "GLITTERING SPEAR",    65,  kStrLuck},
    {"GIANT SKELETON",  "FIGHTER",    {25, 35}, {750, 3000},  {65000, 200000},  {35, 40}, {5, 25},  {20, 30}, {5, 15},  {180000, 500000}, kNoSp,                "BONE KATANA",         65,  kStrLuck},
    {"GNOME LORD",      "MASTER",     {30, 35}, {750, 4000},  {35000, 200000},  {35, 50}, {5, 30},  {20, 35}, {5, 20},  {225000, 545000}, kNoSp,                "MEGA AXE",            70,  kStrLuck},
    {"ORLAN VESSIK",    "PROGRAMMER", {35, 35}, {5600, 10000}, {245000, 450000}, {30, 45}, {35, 50}, {15, 30}, {20, 35}, {750000, 900000}, Range{750000, 900000}, "SWORD OF THE UNDEAD", 120, kStrInt},
    {"TOBRIN HALLEDE",  "PROGRAMMER", {35, 35}, {5600, 10000}, {245000, 450000}, {30, 45}, {35, 50}, {15, 30}, {20, 35}, {750000, 975000}, Range{550000, 750000}, "SWORD OF THE UNDEAD", 120, kStrInt},
}};
// clang-format on

const EnemyKind* findEnemyKind(std::string_view name) {
  // Plain scan with an exact, case-sensitive comparison. The names in the table are all different,
  // so the first match is the only one. The returned pointer refers to the table itself, so it
  // stays valid between calls and must not be deleted.
  for (const EnemyKind& kind : enemyRoster) {
    if (kind.name == name) return &kind;
  }
  // An unknown or empty name ends here. Callers must test for nullptr before passing the kind on,
  // because setUpEnemy takes a reference.
  return nullptr;
}

namespace {

// min + floor(r × (max − min + 1)), exact in double, then held as the game's float.
float drawInRange(Game& game, Range range) {
  // The + 1 makes the maximum reachable: {1, 4} has a span of 4, and a single-value range such as
  // {35, 35} has a span of 1.
  const double span = static_cast<double>(range.max) - range.min + 1;
  // With {1, 4}, a draw of 0 gives 1 and a draw of 0.99 gives 1 + floor(3.96) = 4. The upper bound
  // holds only while the draw stays below 1; a draw of exactly 1 would give 5.
  return console::gameNumber(range.min + std::floor(game.console.randomUnit() * span));
}

// Reads the values already drawn into the enemy, not the ranges of its kind. The order within the
// pair does not matter, since the two are only multiplied.
std::array<float, 2> attackFactorValues(const Enemy& enemy, AttackFactors factors) {
  switch (factors) {
    case AttackFactors::IntelligenceLuck: return {enemy.intelligence, enemy.luck};
    case AttackFactors::StrengthLuck: return {enemy.strength, enemy.luck};
    case AttackFactors::StrengthIntelligence: return {enemy.strength, enemy.intelligence};
  }
  // Reached only when factors holds none of the three enumerators. The zeros make the maximum
  // attack 0, which damageRoll turns into 1, a miss.
  return {0, 0};
}

// floor(A × B × weaponAttack × level / 35): the product is whole and exact in
// double, so the floor of a quotient that comes out whole is that number.
float enemyMaxAttack(const Enemy& enemy, AttackFactors factors) {
  const auto [a, b] = attackFactorValues(enemy, factors);
  // Casting the first operand carries the whole chain in double. The largest product the table
  // allows is 45 × 50 × 120 × 35 = 9,450,000.
  const double product = static_cast<double>(a) * b * enemy.weaponAttack * enemy.level;
  // An apprentice mage with intelligence 20, luck 8, weapon attack 6 and level 3 has a product of
  // 2880; 2880 / 35 is about 82.3, so the maximum attack is 82.
  return console::gameNumber(std::floor(product / kAttackDivisor));
}

}  // namespace

// Assigns every field of Enemy, so nothing of an earlier opponent survives and the record need not
// be cleared first. That includes weaponAttack and maxAttack, which clearEnemy leaves in place.
void setUpEnemy(Game& game, const EnemyKind& kind) {
  Enemy& enemy = game.enemy;
  // A non-empty name is what makes present() true, so from here on the commands treat an enemy as
  // being there.
  enemy.name = kind.name;
  // The text matters beyond display: escapeDivisor compares it exactly with "MASTER" and
  // "PROGRAMMER" to pick the long escape odds.
  enemy.className = kind.className;
  // The draws in this order: a range of one value still takes its draw.
  enemy.level = drawInRange(game, kind.level);
  enemy.expReward = drawInRange(game, kind.experience);
  enemy.goldReward = drawInRange(game, kind.gold);
  enemy.strength = drawInRange(game, kind.strength);
  enemy.intelligence = drawInRange(game, kind.intelligence);
  enemy.agility = drawInRange(game, kind.agility);
  enemy.luck = drawInRange(game, kind.luck);
  enemy.maxHp = drawInRange(game, kind.maxHp);
  // The conditional evaluates drawInRange only when the range exists, so a kind without spell
  // points takes eight draws and the others nine.
  enemy.maxSp = kind.maxSp ? drawInRange(game, *kind.maxSp) : 0;
  // Copies the drawn maximum instead of drawing again, so the enemy starts at full health.
  enemy.hp = enemy.maxHp;
  enemy.sp = enemy.maxSp;
  enemy.weaponName = kind.weaponName;
  // Must be set before the maximum attack is computed, or that would use the weapon attack left by
  // the previous enemy.
  enemy.weaponAttack = static_cast<float>(kind.weaponAttack);
  // Comes last because it reads the level, the weapon attack and two of the drawn statistics from
  // the record. In melee the result is the top of the damage roll.
  enemy.maxAttack = enemyMaxAttack(enemy, kind.attackFactors);
}

}  // namespace combat
