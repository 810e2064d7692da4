// Leaving the fight or the program: running away, the town, saving, quitting.
#pragma once

#include "game_state.h"

namespace combat {

// A one-in-N roll to escape; on success a new encounter, otherwise the
// enemy strikes. With no enemy a notice stays in the message box.
Step runAway(Game& game);
// Refused while an enemy is present; otherwise hands off with "TOWN".
Step enterTown(Game& game);
// Writes VORNAL1.SAV and goes on. A save that cannot be written keeps the
// old file, tells the player why, waits for a key and goes on all the same.
Step saveGame(Game& game);
// Hands off with "QUIT" at once.
Step quitGame(Game& game);

}  // namespace combat
