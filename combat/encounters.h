// Encounter generation: the roll in the character's level band, the enemy
// kind it selects, the rebuilt screen and the announcement.
#pragma once

#include "enemy_roster.h"
#include "game_state.h"

namespace combat {

// The highest encounter roll for the character's level: 40 below level 6,
// 132 above level 20 with switch8 "ON", otherwise 130.
int rollLimit(float level, const HandOff& handOff);
// Below level 20 the rolls 55 to 60 and 81 to 88 are drawn again.
bool isRedrawn(float level, float roll);
// The kind a roll sets up, or nullptr for a roll that brings no enemy.
const EnemyKind* kindForRoll(float roll);

// A new encounter: roll (and roll again), set up the enemy or none, rebuild
// the whole screen, announce; its next step is the command loop.
Step encounterStart(Game& game);
// Names the enemy (or "NO BATTLE") in the message box and waits for a key.
void enemyAnnouncement(Game& game);

}  // namespace combat
