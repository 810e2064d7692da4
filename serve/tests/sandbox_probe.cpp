// A stand-in for the launcher that tries what a game's sandbox must allow
// or refuse, for the host's sandbox test. The host starts it as it starts
// zuvav, in the player's folder; it reads its checks from PROBE.TXT there,
// one a line, and prints each with what came of it:
//
//   read PATH | write PATH | list PATH | run PATH   -> allowed | denied ERRNO
//   connect PORT      a TCP connection to 127.0.0.1:PORT
//   signal-parent     signal 0 to the host that started it
//   no-new-privs      -> 1 when set
//   processes         children started before fork fails, all then ended
//   files             descriptors opened before open fails, all then closed
//
// then "PROBE DONE", and ends at the first key.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string outcome(bool done) {
  if (done) return "allowed";
  const char* name = strerrorname_np(errno);
  return std::string("denied ") + (name ? name : std::to_string(errno));
}

bool readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char byte = 0;
  const bool done = ::read(fd, &byte, 1) >= 0;
  ::close(fd);
  return done;
}

bool writeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool done = ::write(fd, "probe\n", 6) == 6;
  ::close(fd);
  return done;
}

bool listFolder(const std::string& path) {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return false;
  errno = 0;
  const bool done = ::readdir(folder) != nullptr || errno == 0;
  ::closedir(folder);
  return done;
}

// Runs PATH --version; the child reports a failed exec through a pipe that
// closes by itself on a successful one.
bool runProgram(const std::string& path) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDERR_FILENO);
    }
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--version"), nullptr};
    ::execv(path.c_str(), argv);
    const int error = errno;
    (void)::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  const bool failed = ::read(report[0], &error, sizeof error) == sizeof error;
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  errno = error;
  return !failed;
}

bool connectTo(const std::string& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(std::stoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool done = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return done;
}

std::string countProcesses() {
  std::vector<pid_t> children;
  for (;;) {
    const pid_t child = ::fork();
    if (child < 0) break;
    if (child == 0) {
      ::pause();
      ::_exit(0);
    }
    children.push_back(child);
    if (children.size() >= 1000) break;  // no limit at all: enough to tell
  }
  const std::string said = std::to_string(children.size()) + " started, then " + outcome(false);
  for (const pid_t child : children) ::kill(child, SIGKILL);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  return said;
}

std::string countFiles() {
  std::vector<int> opened;
  for (;;) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    opened.push_back(fd);
    if (opened.size() >= 100000) break;
  }
  const std::string said = std::to_string(opened.size()) + " opened, then " + outcome(false);
  for (const int fd : opened) ::close(fd);
  return said;
}

std::string check(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string word = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  if (word == "read") return outcome(readFile(argument));
  if (word == "write") return outcome(writeFile(argument));
  if (word == "list") return outcome(listFolder(argument));
  if (word == "run") return outcome(runProgram(argument));
  if (word == "connect") return outcome(connectTo(argument));
  if (word == "signal-parent") return outcome(::kill(::getppid(), 0) == 0);
  if (word == "no-new-privs") return std::to_string(::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0));
  if (word == "processes") return countProcesses();
  if (word == "files") return countFiles();
  return "unknown check";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) return 0;
  std::ifstream checks("PROBE.TXT");
  std::vector<std::string> lines;
  for (std::string line; std::getline(checks, line);) lines.push_back(line);
  checks.close();
  for (const std::string& line : lines) std::printf("%s: %s\r\n", line.c_str(), check(line).c_str());
  std::printf("PROBE DONE\r\n");
  std::fflush(stdout);
  char key = 0;
  (void)::read(STDIN_FILENO, &key, 1);
  return 0;
}
