// The command loop: one pass redraws the values, reads a key and runs the
// command it names.
#pragma once

#include "game_state.h"

namespace combat {

// One pass. The command decides the next step; a key that is no command
// only leads to the next pass.
Step commandLoop(Game& game);

}  // namespace combat
