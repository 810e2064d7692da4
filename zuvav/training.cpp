// The training rules.
#include "training.h"

#include <algorithm>

#include "console/game_number.h"
#include "game/classes.h"

namespace zuvav {
namespace {

// Widened before multiplying, so the square is worked out in double and not rounded to float
// first.
double squared(float level) { return static_cast<double>(level) * static_cast<double>(level); }

// The points of strength bought so far: none for a class outside the table.
double strengthBought(const game::Character& c) {
  const game::CharacterClass* characterClass = game::findClass(c.classCode);
  if (characterClass == nullptr) return 0;
  // Strength below the class's start counts as none bought, so the price does not drop below that
  // of the first point.
  return std::max(0.0, static_cast<double>(c.strength) - characterClass->start.strength);
}

}  // namespace

float experienceToTrain(float level) { return console::gameNumber(kTrainingExperienceFactor * squared(level)); }

// Held at the most gold a character can have, which a level past the last
// rank would pass (1000000 for level 21).
float trainingPrice(float level) {
  return console::gameNumber(std::min(kTrainingGoldFactor * squared(level), static_cast<double>(game::kRewardCap)));
}

bool hasExperienceToTrain(const game::Character& c) { return c.experience >= experienceToTrain(c.level); }

bool canTrain(const game::Character& c) { return hasExperienceToTrain(c) && c.gold >= trainingPrice(c.level); }

void train(game::Character& c) {
  const double from = c.level;
  // Paid before the level rises, because the price is read from the level being left.
  c.gold = console::gameNumber(static_cast<double>(c.gold) - trainingPrice(c.level));
  c.level = console::gameNumber(from + 1);
  if (const game::CharacterClass* characterClass = game::findClass(c.classCode)) {
    // The gain is multiplied by the level being left: at 5 HP per level, going from 3 to 4 adds
    // 15. A class outside the table still pays and rises, but gains no HP or SP.
    const double hp = characterClass->perLevel.hp * from;
    const double sp = characterClass->perLevel.sp * from;
    c.maxHp = console::gameNumber(static_cast<double>(c.maxHp) + hp);
    c.hp = console::gameNumber(static_cast<double>(c.hp) + hp);
    c.maxSp = console::gameNumber(static_cast<double>(c.maxSp) + sp);
    c.sp = console::gameNumber(static_cast<double>(c.sp) + sp);
  }
  // Comes last, as it is handed the character with its new level.
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
}

float strengthPrice(const game::Character& c) {
  // At level 4 with two points already bought, the next costs 500 × 4 × 3 = 6000.
  return console::gameNumber(kStrengthGoldFactor * static_cast<double>(c.level) * (strengthBought(c) + 1));
}

bool canTrainStrength(const game::Character& c) { return c.gold >= strengthPrice(c); }

// Works on a copy and leaves the caller's character unchanged. It doesn't check the gold, so ask
// canTrainStrength first.
game::Character withStrengthTrained(const game::Character& character) {
  game::Character c = character;
  c.gold = console::gameNumber(static_cast<double>(c.gold) - strengthPrice(character));
  c.strength = console::gameNumber(static_cast<double>(c.strength) + 1);
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
  return c;
}

}  // namespace zuvav
