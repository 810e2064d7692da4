// Starting a game on a pseudo-terminal. Between fork and exec the child
// makes only async-signal-safe calls; everything it needs is made before.
#include "game_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "console/system_calls.h"
#include "game_command.h"

namespace serve {
namespace {

[[noreturn]] void failed(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Runs in the child: a new session, the terminal as its controlling
// terminal and standard streams, default signals, the sandbox, the game
// folder, then the launcher.
[[noreturn]] void becomeGame(const std::string& terminalPath, GameCommand& command, const Sandbox& sandbox) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::setsid() < 0) ::_exit(kCannotStart);
  const int slave = ::open(terminalPath.c_str(), O_RDWR);
  if (slave < 0) ::_exit(kCannotStart);
  ::ioctl(slave, TIOCSCTTY, 0);
  if (::dup2(slave, STDIN_FILENO) < 0 || ::dup2(slave, STDOUT_FILENO) < 0 || ::dup2(slave, STDERR_FILENO) < 0) {
    ::_exit(kCannotStart);
  }
  if (!sandbox.enter()) {
    console::writeAll(STDERR_FILENO, "The game's sandbox cannot be set up.\r\n");
    ::_exit(kCannotStart);
  }
  // Nothing of the host's (its sockets, other players' terminals) goes along.
  ::close_range(3, ~0U, 0);
  if (::chdir(command.folder().c_str()) != 0) {
    console::writeAll(STDERR_FILENO, "The game folder cannot be entered.\r\n");
    ::_exit(kCannotStart);
  }
  ::execve(command.argv()[0], command.argv(), command.envp());
  console::writeAll(STDERR_FILENO, "The game cannot be started.\r\n");
  ::_exit(kCannotStart);
}

}  // namespace

StartedGame startGame(const GameLaunch& launch) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) failed("posix_openpt");
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    const int error = errno;
    ::close(master);
    errno = error;
    failed("pseudo-terminal");
  }
  resizeTerminal(master, launch.columns, launch.rows);

  const std::string terminalPath = name;
  GameCommand command(launch.launcher, launch.folder, "xterm-256color");
  std::optional<Sandbox> sandbox;
  try {
    sandbox.emplace(launch.sandbox, GameReach{launch.folder, gameProgramFolders(launch.launcher), terminalPath},
                    launch.sharedProcesses);
  } catch (...) {
    ::close(master);
    throw;
  }

  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(master);
    errno = error;
    failed("fork");
  }
  if (pid == 0) becomeGame(terminalPath, command, *sandbox);
  return {pid, master};
}

void resizeTerminal(int terminal, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(terminal, TIOCSWINSZ, &size);
}

void signalGame(pid_t pid, int signal) {
  if (pid > 0) ::kill(-pid, signal);
}

}  // namespace serve
