// The victory: rewards, the two finds, and on to the next encounter.
#pragma once

#include "game_state.h"

namespace combat {

inline constexpr float kPotionHp = 100000;

// Pays the kill, rolls and offers the finds, clears the enemy; the next
// step is always a new encounter.
Step enemyKilled(Game& game);
// Offers the enemy's weapon; Y takes it and recomputes the maximum attack.
void weaponFind(Game& game);
// A health potion: 100000 HP, no more than the maximum.
void potionFind(Game& game);

}  // namespace combat
