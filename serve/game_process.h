// One player's game as a process: the launcher on a pseudo-terminal of its
// own, in a session of its own whose controlling terminal that is. Closing
// the terminal's master side hangs the session up: the launcher and the
// program of the game it runs get SIGHUP, and the game hands the character
// off as "QUIT" the way it does when a terminal window closes.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "sandbox.h"

namespace serve {

struct GameLaunch {
  std::filesystem::path launcher;  // zuvav
  std::filesystem::path folder;    // the player's game folder
  int columns = 80;
  int rows = 25;
  SandboxSupport sandbox;                   // the walls the kernel offers
  rlim_t sharedProcesses = RLIM_INFINITY;  // see sharedProcessBudget
};

// The status a game's process ends with when the launcher could not be run in it.
inline constexpr int kCannotStart = 127;

struct StartedGame {
  pid_t pid = -1;     // the launcher, leader of the game's session and process group
  int terminal = -1;  // the pseudo-terminal's master side: keys in, screen out
};

// Starts the game in its sandbox. Throws std::system_error when no
// terminal, sandbox or process can be had. The launcher sees a clean
// environment: TERM=xterm-256color, a UTF-8 locale, its folder as HOME, and
// nothing of the host's own.
StartedGame startGame(const GameLaunch& launch);

// Gives the game's terminal a new size; the game hears of it (SIGWINCH).
void resizeTerminal(int terminal, int columns, int rows);

// A signal to the whole game: the launcher and the program it runs.
void signalGame(pid_t pid, int signal);

}  // namespace serve
