// Training in the town: a level for experience and gold, and strength for
// gold.
//
// A character of level L can train to level L + 1 once its experience
// reaches kTrainingExperienceFactor × L × L; experience is not spent, but the
// training's gold is: kTrainingGoldFactor × L × L. Each level adds the
// class's HP and SP per level to the maximum and to the current values, and
// the maximum attack is worked out again for the new level with the weapon
// in hand, by the same rule as a weapon find.
//
// Strength, the attribute every class strikes by, rises one point at a
// time for ever, at a price that follows the level and the points already
// bought: kStrengthGoldFactor × level × (points bought + 1), the points
// bought counted over the class's starting strength. The maximum attack is
// worked out again at once.
//
// The factors are the balance simulation's (docs/balance.md).
#pragma once

#include "game/character.h"

namespace zuvav {

inline constexpr double kTrainingExperienceFactor = 600;
inline constexpr double kTrainingGoldFactor = 2500;
inline constexpr double kStrengthGoldFactor = 500;

// The experience and the gold a character of this level needs to train to the next.
float experienceToTrain(float level);
float trainingPrice(float level);
bool hasExperienceToTrain(const game::Character& c);
bool canTrain(const game::Character& c);
// One level up, as the rule above says, paid. Only when canTrain.
void train(game::Character& c);

// The price of the next point of strength, and the character with it bought.
float strengthPrice(const game::Character& c);
bool canTrainStrength(const game::Character& c);
game::Character withStrengthTrained(const game::Character& c);

}  // namespace zuvav
