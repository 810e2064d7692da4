// How each of the game's programs starts on the real terminal and the one
// way out of it: whatever ends the program, the terminal is given back
// first (terminal_session.h), then a fatal message is printed.
#pragma once

#include <functional>

#include "console.h"
#include "terminal_check.h"

namespace console {

inline constexpr int kFatalExitStatus = 1;

// What a program does after a hang-up, termination, Ctrl-C or Ctrl-\ once
// it has left through its exit path: return its status as any other end
// (combat, whose hand-off tells the launcher what happened), or end by that
// same signal, so that its caller can tell it from a key press (title).
enum class OnStopSignal { ReturnStatus, EndBySignal };

// Sets the signals (before the terminal is taken, so that curses installs
// none of its own: a hang-up, Ctrl-C or termination then ends the program
// through its exit path), checks TERM, runs `program` with a console on
// the terminal and returns its exit status. A terminal the game cannot use
// is refused at the first clear, so that a program may still write its
// plain lines before it.
// The terminal is given back on every way out; a FatalError (or any other
// failure) is then printed to the standard error and gives
// kFatalExitStatus.
int runOnTerminal(const std::function<int(Console&)>& program, OnStopSignal onStop = OnStopSignal::ReturnStatus);

// The same for the launcher, which ends the game: on the terminal it
// checked before it touched anything, and leaving a clean screen behind on
// a terminal without an alternate screen, where the game's last screen
// would otherwise stay.
int runLauncherOnTerminal(CheckedTerminal terminal, const std::function<int(Console&)>& program);

}  // namespace console
