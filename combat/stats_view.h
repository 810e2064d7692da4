// The character stats view: five pages in the message box.
#pragma once

#include "game_state.h"

namespace combat {

// The view-stats command; costs no turn.
Step viewStats(Game& game);

}  // namespace combat
