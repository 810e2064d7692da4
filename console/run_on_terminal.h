// How each of the game's programs starts on the real terminal and the one
// way out of it: whatever ends the program, the terminal is given back
// first, then a fatal message is printed.
#pragma once

#include <functional>

#include "console.h"

namespace console {

inline constexpr int kFatalExitStatus = 1;

// Sets the locale (so that curses speaks UTF-8) and the signals (before the
// terminal is taken, so that curses installs none of its own: a hang-up,
// Ctrl-C or termination then ends the program through its exit path), runs
// `program` with a console on the terminal and returns its exit status.
// The terminal is given back on every way out; a FatalError (or any other
// failure) is then printed to the standard error and gives
// kFatalExitStatus.
int runOnTerminal(const std::function<int(Console&)>& program);

}  // namespace console
