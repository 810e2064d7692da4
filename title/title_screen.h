// The title program: the maker's name, the game's name and its version.
#pragma once

#include <string_view>

#include "console/console.h"

namespace title {

// The whole program after the command line: refuses without the launch
// token, otherwise shows the title screen until a key is pressed. Returns
// the exit status, always 0.
int titleScreen(console::Console& console, std::string_view commandLine);

}  // namespace title
