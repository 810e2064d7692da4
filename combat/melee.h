// The melee exchange: the character's blow and the enemy's answer.
#pragma once

#include "game_state.h"

namespace combat {

// A damage roll: floor(r × maxAttack + 1); 1 is a miss.
float damageRoll(Game& game, float maxAttack);

// The fight command: the character strikes once; a surviving enemy strikes back.
Step playerAttack(Game& game);
// The enemy's blow, also its answer after a spell or a failed escape. Goes
// back to the command loop, or to the defeat when the character's HP reach 0.
Step enemyAttack(Game& game);

}  // namespace combat
