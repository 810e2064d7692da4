// The defeat: two screens of the message box, the first eight switches off,
// and the hand-off with "DEAD".
#pragma once

#include "game_state.h"

namespace combat {

// Turns switch1 to switch8 off; switch9 to switch11 are kept.
void switchOffAfterDefeat(HandOff& handOff);

Step characterKilled(Game& game);

}  // namespace combat
