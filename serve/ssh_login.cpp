// The ssh sign-in on the terminal.
#include "ssh_login.h"

#include <cerrno>
#include <memory>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/system_calls.h"
#include "accounts.h"
#include "data_folder.h"
#include "game_command.h"
#include "player_name.h"
#include "sandbox.h"
#include "sign_in_limits.h"
#include "typed_line.h"

namespace serve {
namespace {

// Asks for a name and password up to three times, and on a match replaces this process with the
// player's game. Each try is counted before the password is looked at, so even a right one is
// refused once the address or name has run out. The environment set by the ssh server supplies the
// terminal type and address, both checked character by character before use. The database is
// closed just before the game starts; on every other path the caller gets exit status 1.
constexpr std::size_t kMaxLine = 256;
constexpr unsigned kPauseAfterFailure = 2;  // seconds

void say(std::string_view text) { console::writeAll(STDOUT_FILENO, text); }

std::optional<std::string> ask(std::string_view prompt, bool secret, bool& tooLong) {
  say(prompt);
  if (!secret) return readTypedLine(kMaxLine, tooLong);
  // Lives until the function returns, so it covers the whole typed line. The line break is then
  // written by hand, as the player's own Enter does not show.
  const NoEcho quiet;
  std::optional<std::string> line = readTypedLine(kMaxLine, tooLong);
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
  // Without a space, find gives npos and the whole text is taken. Clients whose address does not
  // pass the check below share one count, under "unknown".
  const std::string_view address = text.substr(0, text.find(' '));
  const bool plain = !address.empty() && address.size() <= 64 &&
                     address.find_first_not_of("0123456789abcdefABCDEF.:") == std::string_view::npos;
  return plain ? std::string(address) : "unknown";
}

// The login becomes the game, in the same sandbox as a game of the web host.
[[noreturn]] void becomeGame(const std::filesystem::path& launcher, const std::filesystem::path& folder) {
  GameCommand command(launcher, folder, terminalType());
  const char* terminal = ::ttyname(STDIN_FILENO);
  rlimit processes{};
  ::getrlimit(RLIMIT_NPROC, &processes);
  try {
    const Sandbox sandbox(probeSandbox(), {folder, gameProgramFolders(launcher), terminal ? terminal : ""},
                          processes.rlim_cur);
    // The order matters: the game runs only if the sandbox was entered and the folder reached.
    // execve returns only when it fails, so every failure, thrown or not, ends at the message
    // below.
    if (sandbox.enter() && ::chdir(folder.c_str()) == 0) ::execve(command.argv()[0], command.argv(), command.envp());
  } catch (const std::exception&) {
  }
  say("The game cannot be started.\r\n");
  std::_Exit(1);
}

}  // namespace

int runSshLogin(const std::filesystem::path& data, const std::filesystem::path& launcher, password::Cost cost) {
  std::unique_ptr<Database> db;
  try {
    db = openDatabase(data);
  } catch (const std::exception&) {
    say("The host cannot read its accounts; ask its keeper.\r\n");
    return 1;
  }
  Accounts accounts(*db);
  SignInLimits limits(*db, systemClock());
  const std::string address = clientAddress();
  say("\r\nVornal Keeper: sign in with the name and password of your account.\r\n\r\n");
  for (int tries = 0; tries < kSshTries; ++tries) {
    bool nameTooLong = false;
    bool passwordTooLong = false;
    const std::optional<std::string> name = ask("Name: ", false, nameTooLong);
    if (!name) return 1;
    const std::optional<std::string> secret = ask("Password: ", true, passwordTooLong);
    if (!secret) return 1;
    // An overlong or impossible name leaves the key empty; the attempt then counts for the address
    // alone and can match no account.
    const std::optional<PlayerName> checked = nameTooLong ? std::nullopt : checkSignInName(*name);
    const std::optional<std::string> key = checked ? std::optional(checked->key) : std::nullopt;
    try {
      if (!limits.take(address, key)) {
        say("Too many sign-in attempts; try again in a few minutes.\r\n");
        return 1;
      }
      const std::optional<Account> account = key ? accounts.find(*key) : std::nullopt;
      // An unknown name is still checked against a decoy hash, so that the answer's timing does
      // not tell which names exist.
      const std::string& hash = account ? account->hash : password::decoyHash(cost);
      if (password::matches(hash, *secret) && account && !passwordTooLong) {
        limits.succeeded(address, key);
        // Told only after the right password, so a guesser does not learn that the account is
        // locked.
        if (account->locked) {
          say("This account is locked; ask the host's keeper.\r\n");
          return 1;
        }
        const std::filesystem::path folder = playerFolder(data, account->name);
        // accounts and limits were built on this database and must not be used from here on;
        // becomeGame never returns to them.
        db.reset();  // the game holds no handle of the database
        becomeGame(launcher, folder);
      }
    } catch (const std::exception&) {
      say("The host cannot read its accounts; ask its keeper.\r\n");
      return 1;
    }
    // One message for an unknown name, a wrong password and an overlong one, so it gives nothing
    // away.
    say("Wrong name or password.\r\n\r\n");
    ::sleep(kPauseAfterFailure);
  }
  return 1;
}

}  // namespace serve
