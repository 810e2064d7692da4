// How each of the game's programs starts on the real terminal and the one
// way out of it: whatever ends the program, the terminal is given back
// first (terminal_session.h), then what the program has to tell the player
// is printed on the standard error, on the shell's screen, where it stays.
#pragma once

#include <functional>
#include <string>

#include "console.h"
#include "terminal_check.h"

namespace console {

inline constexpr int kFatalExitStatus = 1;

// What a program does after a hang-up, termination, Ctrl-C or Ctrl-\ once
// it has left through its exit path: return its status as any other end
// (combat, whose hand-off tells the launcher what happened), or end by that
// same signal, so that its caller can tell it from a key press (title).
enum class OnStopSignal { ReturnStatus, EndBySignal };

// How a program ends: its exit status and what it tells the player on the
// standard error, if anything (without the last line end), printed once
// the terminal is given back: after the last screen of a terminal without
// an alternate screen is cleared, and never onto an alternate screen that
// the game is about to leave.
struct ProgramEnd {
  int status = 0;
  std::string message;
};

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
// checked before it touched anything, its end's message printed as every
// fatal one is, and leaving a clean screen behind on a terminal without an
// alternate screen, where the game's last screen would otherwise stay.
int runLauncherOnTerminal(CheckedTerminal terminal, const std::function<ProgramEnd(Console&)>& program);

}  // namespace console
