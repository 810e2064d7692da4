// The keeper's commands: each is a row of a table.
#include "account_admin.h"

#include <array>
#include <ctime>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "accounts.h"
#include "data_folder.h"
#include "device_cookies.h"
#include "host.h"
#include "player_name.h"
#include "sessions.h"
#include "typed_line.h"

namespace serve {
namespace {

// The three stores work on the same Database as db, so one db.write can span changes to all of
// them. The database is held by reference and must outlive the Keeper.
struct Keeper {
  Database& db;
  Accounts accounts;
  Sessions sessions;
  DeviceCookies devices;
  password::Cost cost;
  std::FILE* out;
  std::FILE* errors;
};

// Days are in UTC, so the list reads the same in every time zone: 86400 gives 1970-01-02. An
// account without a recorded time shows a dash.
std::string dayOf(const std::optional<std::int64_t>& seconds) {
  if (!seconds) return "-";
  const std::time_t time = static_cast<std::time_t>(*seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
  return day;
}

int list(Keeper& keeper, const Account*) {
  for (const Account& account : keeper.accounts.all()) {
    std::fprintf(keeper.out, "%s\t%s\t%s\n", account.name.c_str(), account.locked ? "locked" : "open",
                 dayOf(account.created).c_str());
  }
  return 0;
}

int remove(Keeper& keeper, const Account* account) {
  // The sessions and device cookies go with the account (ON DELETE CASCADE).
  keeper.accounts.remove(nameKey(account->name));
  // The name can still be printed after the row is gone, because account points at the copy that
  // runAccountsCommand holds.
  std::fprintf(keeper.out, "removed %s; the game folder stays until the name is signed up again\n",
               account->name.c_str());
  return 0;
}

// The new password: twice, without echo, on a terminal; one line from a pipe.
std::optional<std::string> readNewPassword(Keeper& keeper, const std::string& name) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  bool tooLong = false;
  std::optional<std::string> first;
  std::optional<std::string> second;
  {
    // The block bounds the silence: both entries fall inside it, and the messages about a refused
    // password come after it.
    const NoEcho quiet;
    if (terminal) std::fprintf(keeper.errors, "New password for %s: ", name.c_str());
    first = readTypedLine(kMaxPasswordLength + 1, tooLong);
    if (terminal && first) {
      std::fprintf(keeper.errors, "\nAgain: ");
      bool againTooLong = false;
      second = readTypedLine(kMaxPasswordLength + 1, againTooLong);
    }
    // With echo off, the Enter that ended the entry did not move the cursor, so the line is ended
    // here.
    if (terminal) std::fputc('\n', keeper.errors);
  }
  if (!first) {
    std::fputs("zuvav-serve: no password was given; nothing was changed\n", keeper.errors);
    return std::nullopt;
  }
  // If the input ends at the second prompt, second is empty and counts as different, so an
  // unconfirmed password is never taken. From a pipe there is no second entry to compare.
  if (terminal && first != second) {
    std::fputs("zuvav-serve: the two passwords differ; nothing was changed\n", keeper.errors);
    return std::nullopt;
  }
  if (tooLong || !acceptablePassword(*first)) {
    std::fputs("zuvav-serve: the password needs 8 to 128 characters, none of them control characters\n",
               keeper.errors);
    return std::nullopt;
  }
  return first;
}

int setPassword(Keeper& keeper, const Account* account) {
  const std::optional<std::string> secret = readNewPassword(keeper, account->name);
  if (!secret) return 1;
  // Argon2id is slow by design, so the hash is made before the transaction opens and the database
  // is not held for writing meanwhile.
  const std::string hash = password::hash(*secret, keeper.cost);
  const std::string key = nameKey(account->name);
  // The three changes stand or fall together, so no old session or device cookie outlives the old
  // password. The Accounts calls open a write of their own inside this one, which Database::write
  // has to allow.
  keeper.db.write([&] {
    keeper.accounts.setPassword(key, hash);
    keeper.sessions.closeAllOf(key);
    keeper.devices.forgetAllOf(key);
  }, Database::Durability::Full);
  std::fprintf(keeper.out, "a new password for %s; they are signed out everywhere\n", account->name.c_str());
  return 0;
}

// Unlike a new password, a lock leaves the device cookies in place; only the sessions are closed.
int lock(Keeper& keeper, const Account* account) {
  const std::string key = nameKey(account->name);
  keeper.db.write([&] {
    keeper.accounts.setLocked(key, true);
    keeper.sessions.closeAllOf(key);
  }, Database::Durability::Full);
  std::fprintf(keeper.out, "locked %s; they are signed out everywhere\n", account->name.c_str());
  return 0;
}

int unlock(Keeper& keeper, const Account* account) {
  keeper.db.write([&] { keeper.accounts.setLocked(nameKey(account->name), false); }, Database::Durability::Full);
  std::fprintf(keeper.out, "unlocked %s\n", account->name.c_str());
  return 0;
}

// A command with takesName false is run with a null account, so a function that reads the account
// must have takesName true in its row.
struct Command {
  std::string_view word;
  bool takesName;
  std::function<int(Keeper&, const Account*)> run;
};

const std::array<Command, 5>& commands() {
  static const std::array<Command, 5> table = {{
      {"list", false, list},
      {"remove", true, remove},
      {"password", true, setPassword},
      {"lock", true, lock},
      {"unlock", true, unlock},
  }};
  return table;
}

const Command* commandFor(const std::vector<std::string>& words) {
  if (words.empty()) return nullptr;
  for (const Command& command : commands()) {
    // The count must match exactly: "list BOB" and a bare "lock" both find no command and end with
    // status 2. It also guarantees that words[1] exists for a command that takes a name.
    if (command.word == words[0] && words.size() == (command.takesName ? 2u : 1u)) return &command;
  }
  return nullptr;
}

// The files the command makes (the database's -wal and -shm, when the host
// is not running) must be the host's: root runs as the data folder's owner.
bool becomeOwnerOf(const std::filesystem::path& data, std::FILE* errors) {
  struct stat info {};
  if (::stat(data.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(errors, "zuvav-serve: %s is not the host's data folder\n", data.c_str());
    return false;
  }
  if (::geteuid() == info.st_uid) return true;
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // Dropping the extra groups first keeps root's memberships from staying with the new user.
  if (::geteuid() == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(info.st_gid) == 0 && ::setuid(info.st_uid) == 0) {
    return true;
  }
  std::fprintf(errors, "zuvav-serve: run the accounts command as the user that owns %s\n", data.c_str());
  return false;
}

}  // namespace

int runAccountsCommand(const std::filesystem::path& data, const std::vector<std::string>& words, password::Cost cost,
                       std::FILE* out, std::FILE* errors) {
  const Command* command = commandFor(words);
  if (command == nullptr) {
    std::fputs("zuvav-serve: accounts needs one of: list, remove NAME, password NAME, lock NAME, unlock NAME\n", errors);
    return 2;
  }
  // This has to come before openDatabase, which may create files that would otherwise belong to
  // root.
  if (!becomeOwnerOf(data, errors)) return 1;
  try {
    std::unique_ptr<Database> db = openDatabase(data);
    Keeper keeper{*db, Accounts(*db), Sessions(*db, systemClock(), kSessionLifetime, 0),
                  DeviceCookies(*db, systemClock(), kDeviceCookieLifetime, kTriesPerDevice), cost, out, errors};
    std::optional<Account> account;
    if (command->takesName) {
      // The typed name is turned into its key before the search. A word that is no valid name is
      // not repeated in the message, which then says "so" in its place.
      const std::optional<PlayerName> name = checkSignInName(words[1]);
      account = name ? keeper.accounts.find(name->key) : std::nullopt;
      if (!account) {
        std::fprintf(errors, "zuvav-serve: no account is named %s\n", name ? name->display.c_str() : "so");
        return 1;
      }
    }
    return command->run(keeper, account ? &*account : nullptr);
  } catch (const std::exception& error) {
    // Failures of the database or of a command arrive here as exceptions and end with status 1.
    std::fprintf(errors, "zuvav-serve: %s\n", error.what());
    return 1;
  }
}

}  // namespace serve
