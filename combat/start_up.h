// Start-up: the launch token, the screen mode, and the character taken over
// from the hand-off files.
#pragma once

#include <string_view>

#include "game_state.h"

namespace combat {

// Refuses without the launch token (next step End, no file touched);
// otherwise reads the files and names the first encounter.
Step startUp(Game& game, std::string_view commandLine);

}  // namespace combat
