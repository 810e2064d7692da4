// The combat program as one loop: each step names the next, until the end.
#pragma once

#include <string_view>

#include "game_state.h"

namespace combat {

// Runs one step and returns the step it names.
Step runStep(Game& game, Step step);

// The whole program after the command line: start-up, then steps until one
// ends the program. When no key can come any more (the terminal closed, the
// input ended, a hang-up or termination), the character is handed off as
// the moment calls for: the defeat's hand-off when its HP are 0 or below,
// otherwise the quit's. Returns the exit status. File failures leave as
// FatalError.
int runCombat(Game& game, std::string_view commandLine);

}  // namespace combat
