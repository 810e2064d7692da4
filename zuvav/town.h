// The town between fights: rest, train, the shop, the help, leave, or quit.
//
// Training rule: a character of level L can train to level L + 1 once its
// experience reaches 600 × L × L (600 for level 2, 2400 for level 3, 5400
// for level 4, ...), a pace the balance simulation checks over the loop. Experience is not spent. Each level adds the class's
// HP and SP per level to the maximum and to the current values, and the
// maximum attack is worked out again for the new level with the weapon in
// hand, by the same rule as a weapon find.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "game/character.h"
#include "shop.h"

namespace zuvav {

inline constexpr double kTrainingExperienceFactor = 600;

// The experience a character of this level needs to train to the next.
float experienceToTrain(float level);
bool canTrain(const game::Character& c);
// One level up, as the rule above says. Only when canTrain.
void train(game::Character& c);
// HP and SP back to their maximum.
void rest(game::Character& c);

enum class TownExit { Leave, Quit };

// The town screen, until the player leaves for the fights or quits, first
// saying `welcome`. Every change of the character (a rest, a training, a
// purchase) is written by `keep` before it counts: when the write fails the
// screen says why and the character stays as it was, so the files and the
// screen agree.
TownExit visitTown(console::Console& console, game::Character& character, std::string_view separator,
                   const KeepCharacter& keep, std::string welcome = "WELCOME TO TOWN.");

}  // namespace zuvav
