// Encounter generation: the roll in the character's level band, the enemy
// kind it selects, the rebuilt screen and the announcement.
#pragma once

#include "game_state.h"

namespace combat {

// A new encounter; its next step is the command loop.
Step encounterStart(Game& game);
// Names the enemy (or "NO BATTLE") in the message box and waits for a key.
void enemyAnnouncement(Game& game);

}  // namespace combat
