// Child processes with fork and exec. Between fork and exec the child only
// makes async-signal-safe calls; everything it needs is prepared before.
#include "posix_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "console/system_calls.h"

namespace zuvav {
namespace {

// More than any message of the game; the rest is read and dropped.
constexpr std::size_t kMaxErrorOutput = 16 * 1024;
constexpr int kCannotRunStatus = 127;

// What the launcher does with the terminal's signals while a child runs:
// the interrupt and quit keys are the child's business, and a suspend
// simply stops the launcher along with it (no repaint of its screen).
class SignalsDuringChild {
 public:
  SignalsDuringChild() {
    set(SIGINT, SIG_IGN, saved_[0]);
    set(SIGQUIT, SIG_IGN, saved_[1]);
    set(SIGTSTP, SIG_DFL, saved_[2]);
  }
  ~SignalsDuringChild() {
    sigaction(SIGINT, &saved_[0], nullptr);
    sigaction(SIGQUIT, &saved_[1], nullptr);
    sigaction(SIGTSTP, &saved_[2], nullptr);
  }
  SignalsDuringChild(const SignalsDuringChild&) = delete;
  SignalsDuringChild& operator=(const SignalsDuringChild&) = delete;

 private:
  static void set(int signal, void (*handler)(int), struct sigaction& saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &saved);
  }
  struct sigaction saved_[3] {};
};

void defaultSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Runs in the child: its own signal dispositions, the game folder, the
// captured standard error, then the program.
[[noreturn]] void becomeProgram(const std::string& path, const std::string& token, const std::string& folder,
                                int errorFd, const std::string& cannotChdir, const std::string& cannotExec) {
  defaultSignal(SIGINT);
  defaultSignal(SIGQUIT);
  defaultSignal(SIGTSTP);
  if (::dup2(errorFd, STDERR_FILENO) < 0) ::_exit(kCannotRunStatus);
  if (::chdir(folder.c_str()) != 0) {
    console::writeAll(STDERR_FILENO, cannotChdir);
    ::_exit(kCannotRunStatus);
  }
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(token.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  console::writeAll(STDERR_FILENO, cannotExec);
  ::_exit(kCannotRunStatus);
}

std::string readUntilEnd(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() < kMaxErrorOutput) out.append(buffer, std::min(static_cast<std::size_t>(n), kMaxErrorOutput - out.size()));
  }
  return out;
}

int waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

RunResult cannotRun(const std::string& what) {
  RunResult result;
  result.errorOutput = what;
  return result;
}

}  // namespace

RunResult PosixRunner::run(std::string_view program, std::string_view token, const std::filesystem::path& gameFolder) {
  const std::string path = (programsFolder_ / std::string(program)).string();
  if (::access(path.c_str(), X_OK) != 0) return cannotRun("Cannot run " + path + ": " + std::strerror(errno));
  const std::string tokenText(token);
  const std::string folder = gameFolder.string();
  const std::string cannotChdir = "Cannot enter the game folder " + folder + "\n";
  const std::string cannotExec = "Cannot run " + path + "\n";

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return cannotRun(std::string("Cannot run ") + path + ": " + std::strerror(errno));
  const SignalsDuringChild signals;
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return cannotRun("Cannot run " + path + ": " + std::strerror(error));
  }
  if (child == 0) becomeProgram(path, tokenText, folder, pipeFds[1], cannotChdir, cannotExec);

  ::close(pipeFds[1]);
  RunResult result;
  result.started = true;
  result.errorOutput = readUntilEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  const int status = waitFor(child);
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
