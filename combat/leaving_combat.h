// Leaving the fight or the program: running away, the town, saving, quitting.
#pragma once

#include "game_state.h"

namespace combat {

// A chance roll to escape; on success a new encounter, otherwise the enemy strikes.
Step runAway(Game& game);
// Refused while an enemy is present; otherwise hands off with "TOWN".
Step enterTown(Game& game);
// Writes VORNAL1.SAV and goes on.
Step saveGame(Game& game);
// Hands off with "QUIT" at once.
Step quitGame(Game& game);

}  // namespace combat
