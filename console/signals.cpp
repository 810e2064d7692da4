// Signal handlers that only set flags and write one byte to a pipe, which
// is all a handler may safely do.
#include "signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace console::signals {
namespace {

volatile std::sig_atomic_t stopReceived = 0;
volatile std::sig_atomic_t suspendReceived = 0;
volatile std::sig_atomic_t resizeReceived = 0;
std::array<int, 2> wakePipe = {-1, -1};

constexpr std::array<int, 4> kStopSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

void wake() {
  const int savedErrno = errno;
  const char byte = 0;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void onStop(int signal) {
  if (stopReceived == 0) stopReceived = signal;
  wake();
}

void onSuspend(int) {
  suspendReceived = 1;
  wake();
}

void onResize(int) {
  resizeReceived = 1;
  wake();
}

bool openWakePipe() {
  if (wakePipe[0] >= 0) return true;
  int fds[2];
  if (::pipe(fds) != 0) return false;
  for (const int fd : fds) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakePipe = {fds[0], fds[1]};
  return true;
}

// SA_RESTART: file writes and the terminal's output go on undisturbed; the
// key read is woken by the pipe, not by an interrupted call.
void catchUnlessIgnored(int signal, void (*handler)(int)) {
  struct sigaction old {};
  if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void install() {
  if (!openWakePipe()) return;  // without a pipe the defaults stay: curses then restores the terminal itself
  for (const int signal : kStopSignals) catchUnlessIgnored(signal, onStop);
  catchUnlessIgnored(SIGTSTP, onSuspend);
  catchUnlessIgnored(SIGWINCH, onResize);
}

int stopSignal() { return stopReceived; }

bool takeSuspend() {
  const bool received = suspendReceived != 0;
  suspendReceived = 0;
  return received;
}

bool takeResize() {
  const bool received = resizeReceived != 0;
  resizeReceived = 0;
  return received;
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
  if (wakePipe[0] < 0) return;
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

void suspendProcess() {
  struct sigaction ours {};
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTSTP, &byDefault, &ours);
  std::raise(SIGTSTP);  // the process stops here until it is continued
  ::sigaction(SIGTSTP, &ours, nullptr);
}

void endByStopSignal() {
  const int signal = stopReceived;
  if (signal == 0) return;
  if (signal == SIGQUIT) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::fflush(nullptr);
  std::raise(signal);
  ::_exit(128 + signal);  // not reached: the default action of every stop signal ends the process
}

void forget() {
  stopReceived = 0;
  suspendReceived = 0;
  resizeReceived = 0;
  drainWake();
}

}  // namespace console::signals
