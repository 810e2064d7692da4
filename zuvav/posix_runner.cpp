// Child processes with vfork and exec. Until it execs, the child shares the
// launcher's memory: it makes only system calls, on what was prepared
// before, with every signal blocked until its handlers are back to their
// defaults (a handler of the launcher's run in the child would change the
// launcher's own state).
//
// The launcher and its child are one job for the shell. While the child
// runs, the suspend key is the child's: it gives the terminal back and stops
// itself; the launcher sees it stop and then stops too, so that the shell
// sees the whole job stopped only once the terminal is back, and once
// continued it makes sure the child goes on as well. (Were the launcher to
// stop at the key itself, the shell could take the terminal back while the
// child still restores it, and the child's own stop would come later,
// unseen by the shell: the game would hang after fg.)
#include "posix_runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/system_calls.h"

namespace zuvav {
namespace {

// More than any message of the game; the rest is read and dropped.
constexpr std::size_t kMaxErrorOutput = 16 * 1024;
constexpr int kCannotRunStatus = 127;

void childChanged(int) {}  // SIGCHLD only has to end the wait

void setHandler(int signal, void (*handler)(int), struct sigaction* saved = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, saved);
}

// What the launcher does with signals while a child runs: the interrupt,
// quit and suspend keys are the child's business; SIGCHLD, which tells of
// the child's stop or end, is caught, and blocked except while the launcher
// waits, so that it cannot come unnoticed between a look and the wait.
class SignalsDuringChild {
 public:
  SignalsDuringChild() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      setHandler(kSignals[i], kSignals[i] == SIGCHLD ? childChanged : SIG_IGN, &saved_[i]);
    }
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child, &maskBefore_);
  }
  ~SignalsDuringChild() {
    ::sigprocmask(SIG_SETMASK, &maskBefore_, nullptr);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
  }
  SignalsDuringChild(const SignalsDuringChild&) = delete;
  SignalsDuringChild& operator=(const SignalsDuringChild&) = delete;

  // The launcher's mask as it was: the child starts with it, and the wait
  // lets SIGCHLD through with it.
  const sigset_t& maskBefore() const { return maskBefore_; }

 private:
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGTSTP, SIGCHLD};
  std::array<struct sigaction, 4> saved_{};
  sigset_t maskBefore_{};
};

// Everything the child needs, made before it exists.
struct ChildPlan {
  const char* path;
  char* const* argv;
  const char* folder;
  int errorFd;
  pid_t launcher;
  const sigset_t* mask;
  std::string_view cannotChdir;
  std::string_view cannotExec;
};

bool caught(const struct sigaction& action) {
  if ((action.sa_flags & SA_SIGINFO) != 0) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// Runs in the child: the launcher's handlers gone and the terminal's keys
// back to their defaults, the death signal, the captured standard error,
// the game folder, the launcher's mask, then the program.
[[noreturn]] void becomeProgram(const ChildPlan& plan) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if (caught(current) || signal == SIGINT || signal == SIGQUIT || signal == SIGTSTP) setHandler(signal, SIG_DFL);
  }
  // Told at once when the launcher dies, as on a hang-up; not started at
  // all when it died before that was set.
  ::prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (::getppid() != plan.launcher) ::_exit(kCannotRunStatus);
  if (::dup2(plan.errorFd, STDERR_FILENO) < 0) ::_exit(kCannotRunStatus);
  if (::chdir(plan.folder) != 0) {
    console::writeAll(STDERR_FILENO, plan.cannotChdir);
    ::_exit(kCannotRunStatus);
  }
  ::sigprocmask(SIG_SETMASK, plan.mask, nullptr);
  ::execv(plan.path, plan.argv);
  console::writeAll(STDERR_FILENO, plan.cannotExec);
  ::_exit(kCannotRunStatus);
}

// The child, started with every signal blocked until it has let go of the
// launcher's handlers. -1 with errno when it cannot be.
pid_t startChild(const ChildPlan& plan) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t child = ::vfork();
  if (child == 0) becomeProgram(plan);
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return child;
}

// The child stopped, with the terminal given back: the launcher stops as
// well, so that the shell sees the game stopped; once continued, so is the
// child. Where no shell could continue the game (an orphaned job) the
// kernel passes the stop over and the child goes on at once.
void stopAlongWith(pid_t child) {
  struct sigaction saved {};
  setHandler(SIGTSTP, SIG_DFL, &saved);
  ::raise(SIGTSTP);  // the launcher stops here until it is continued
  ::sigaction(SIGTSTP, &saved, nullptr);
  ::kill(child, SIGCONT);
}

// Takes what the child has written on its standard error so far; false
// once it has all come (the child closed it).
bool takeErrorOutput(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (out.size() < kMaxErrorOutput) out.append(buffer, std::min(static_cast<std::size_t>(n), kMaxErrorOutput - out.size()));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// Collects the child's standard error until the child ends, stopping along
// with it; the child's wait status, or -1.
int waitFor(pid_t child, int errorFd, const sigset_t& waitMask, std::string& errorOutput) {
  bool outputOpen = true;
  for (;;) {
    int status = 0;
    const pid_t changed = ::waitpid(child, &status, WNOHANG | WUNTRACED);
    if (changed == child && WIFSTOPPED(status)) {
      stopAlongWith(child);
      continue;
    }
    if (changed == child) {
      if (outputOpen) takeErrorOutput(errorFd, errorOutput);  // what came before the end
      return status;
    }
    if (changed < 0 && errno != EINTR) return -1;
    pollfd ready{outputOpen ? errorFd : -1, POLLIN, 0};
    if (::ppoll(&ready, 1, nullptr, &waitMask) > 0 && ready.revents != 0) {
      outputOpen = takeErrorOutput(errorFd, errorOutput);
    }
  }
}

// A program that was not started, with the reason: `error` is errno as the
// failed call left it, taken before anything else can change it.
RunResult cannotRun(const std::string& path, int error) {
  RunResult result;
  result.errorOutput = "Cannot run " + path + ": " + std::strerror(error);
  return result;
}

}  // namespace

RunResult PosixRunner::run(std::string_view program, std::string_view token, const std::filesystem::path& gameFolder) {
  const std::string path = (programsFolder_ / std::string(program)).string();
  if (::access(path.c_str(), X_OK) != 0) return cannotRun(path, errno);
  std::string tokenText(token);
  const std::string folder = gameFolder.string();
  const std::string cannotChdir = "Cannot enter the game folder " + folder + "\n";
  const std::string cannotExec = "Cannot run " + path + "\n";
  char* const argv[] = {const_cast<char*>(path.c_str()), tokenText.data(), nullptr};

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return cannotRun(path, errno);
  const console::FileDescriptor errorRead(pipeFds[0]);
  console::FileDescriptor errorWrite(pipeFds[1]);
  // The launcher reads without blocking, so that it can wait on the child too.
  ::fcntl(errorRead.get(), F_SETFL, ::fcntl(errorRead.get(), F_GETFL) | O_NONBLOCK);

  const SignalsDuringChild signals;
  const ChildPlan plan{path.c_str(), argv,         folder.c_str(), errorWrite.get(), ::getpid(), &signals.maskBefore(),
                       cannotChdir,  cannotExec};
  const pid_t child = startChild(plan);
  if (child < 0) return cannotRun(path, errno);
  errorWrite.close();

  RunResult result;
  result.started = true;
  const int status = waitFor(child, errorRead.get(), signals.maskBefore(), result.errorOutput);
  if (status < 0) {
    result.exitStatus = -1;
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  } else {
    result.exitStatus = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace zuvav
