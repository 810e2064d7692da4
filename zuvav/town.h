// The town between fights: rest, train, leave, or quit.
//
// Training rule: a character of level L can train to level L + 1 once its
// experience reaches 1000 × L × L (1000 for level 2, 4000 for level 3, 9000
// for level 4, ...). Experience is not spent. Each level adds the class's
// HP and SP per level to the maximum and to the current values, and the
// maximum attack is worked out again for the new level with the weapon in
// hand, by the same rule as a weapon find.
#pragma once

#include <functional>
#include <string_view>

#include "combat/game_state.h"
#include "console/console.h"

namespace zuvav {

inline constexpr double kTrainingExperienceFactor = 1000;

// The experience a character of this level needs to train to the next.
float experienceToTrain(float level);
bool canTrain(const combat::Character& c);
// One level up, as the rule above says. Only when canTrain.
void train(combat::Character& c);
// HP and SP back to their maximum.
void rest(combat::Character& c);

enum class TownExit { Leave, Quit };

// The town screen, until the player leaves for the fights or quits.
// `keep` runs after every change of the character, so that the game's
// files always hold the latest one.
TownExit visitTown(console::Console& out, combat::Character& c, std::string_view separator,
                   const std::function<void()>& keep);

}  // namespace zuvav
