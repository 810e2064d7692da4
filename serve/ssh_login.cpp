// The ssh sign-in on the terminal.
#include "ssh_login.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "console/system_calls.h"
#include "accounts.h"
#include "attempt_file.h"
#include "data_folder.h"
#include "game_command.h"
#include "player_name.h"
#include "sign_in_limits.h"

namespace serve {
namespace {

constexpr std::string_view kAttemptsFile = "ssh-attempts";
constexpr std::size_t kMaxLine = 256;
constexpr unsigned kPauseAfterFailure = 2;  // seconds

void say(std::string_view text) { console::writeAll(STDOUT_FILENO, text); }

// Echo off while a password is typed; back on however the read ends.
class NoEcho {
 public:
  NoEcho() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~NoEcho() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool active_;
};

// A line typed at the prompt, without its line end; past kMaxLine the rest
// is read and dropped and `tooLong` set. Nothing when the terminal closed.
std::optional<std::string> readLine(bool& tooLong) {
  std::string line;
  tooLong = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n' || c == '\r') return line;
    if (line.size() < kMaxLine) {
      line += c;
    } else {
      tooLong = true;
    }
  }
}

std::optional<std::string> ask(std::string_view prompt, bool secret, bool& tooLong) {
  say(prompt);
  if (!secret) return readLine(tooLong);
  const NoEcho quiet;
  std::optional<std::string> line = readLine(tooLong);
  say("\r\n");
  return line;
}

// The ssh client's terminal type when it is a plain name, else one the game knows.
std::string terminalType() {
  const char* term = std::getenv("TERM");
  const std::string_view type = term ? term : "";
  const bool plain = !type.empty() && type.size() <= 64 && type.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+._") == std::string_view::npos;
  return plain ? std::string(type) : "xterm-256color";
}

// The client's address as sshd tells it: the first word of SSH_CONNECTION.
std::string clientAddress() {
  const char* connection = std::getenv("SSH_CONNECTION");
  const std::string_view text = connection ? connection : "";
  const std::string_view address = text.substr(0, text.find(' '));
  const bool plain = !address.empty() && address.size() <= 64 &&
                     address.find_first_not_of("0123456789abcdefABCDEF.:") == std::string_view::npos;
  return plain ? std::string(address) : "unknown";
}

[[noreturn]] void becomeGame(const std::filesystem::path& launcher, const std::filesystem::path& folder) {
  GameCommand command(launcher, folder, terminalType());
  if (::chdir(folder.c_str()) == 0) ::execve(command.argv()[0], command.argv(), command.envp());
  say("The game cannot be started.\r\n");
  std::_Exit(1);
}

}  // namespace

int runSshLogin(const std::filesystem::path& data, const std::filesystem::path& launcher, password::Cost cost) {
  AttemptFile attempts(data / kAttemptsFile, kTriesWindow);
  say("\r\nVornal Keeper: sign in with the name and password of your account.\r\n\r\n");
  for (int tries = 0; tries < kSshTries; ++tries) {
    bool nameTooLong = false;
    bool passwordTooLong = false;
    const std::optional<std::string> name = ask("Name: ", false, nameTooLong);
    if (!name) return 1;
    const std::optional<std::string> secret = ask("Password: ", true, passwordTooLong);
    if (!secret) return 1;
    const std::optional<PlayerName> checked = nameTooLong ? std::nullopt : checkSignInName(*name);
    const long long now = static_cast<long long>(std::time(nullptr));
    if (!attempts.take("address " + clientAddress(), kTriesPerAddress, "name " + (checked ? checked->key : "?"),
                       checked ? kTriesPerName : kTriesPerAddress, now)) {
      say("Too many sign-in attempts; try again in a few minutes.\r\n");
      return 1;
    }
    try {
      const Accounts accounts(data / kAccountsFile);
      const Account* account = checked ? accounts.find(checked->key) : nullptr;
      const std::string& hash = account != nullptr ? account->hash : password::decoyHash(cost);
      if (password::matches(hash, *secret) && account != nullptr && !passwordTooLong) {
        becomeGame(launcher, playerFolder(data, account->name));
      }
    } catch (const std::exception&) {
      say("The host cannot read its accounts; ask its keeper.\r\n");
      return 1;
    }
    say("Wrong name or password.\r\n\r\n");
    ::sleep(kPauseAfterFailure);
  }
  return 1;
}

}  // namespace serve
