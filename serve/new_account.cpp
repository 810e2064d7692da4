// The account and its folder in one step: the folder is made inside the
// account's transaction, before the account is added, and removed again
// when the transaction fails.
#include "new_account.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "accounts.h"
#include "data_folder.h"
#include "log.h"

namespace serve {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void failWith(const fs::path& path, const char* what) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

// Where a leftover under `name` goes: removed/NAME.TIME, or .TIME.N when
// that is taken too.
fs::path setAsideFor(const fs::path& data, const std::string& name, std::int64_t now) {
  const fs::path removed = data / kRemovedFolder;
  if (::mkdir(removed.c_str(), 0700) != 0 && errno != EEXIST) failWith(removed, "cannot make");
  const std::string stem = name + "." + std::to_string(now);
  fs::path target = removed / stem;
  for (int n = 1; fs::exists(fs::symlink_status(target)); ++n) target = removed / (stem + "." + std::to_string(n));
  return target;
}

bool isEmptyFolder(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && fs::is_empty(path);
}

// The folder for the new account, ready and empty; true when it was made
// here (and is to be removed if the account is not stored).
bool prepareFolder(const fs::path& data, const PlayerName& name, std::int64_t now) {
  const fs::path folder = data / kPlayersFolder / name.display;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (isEmptyFolder(folder)) {
      if (::chmod(folder.c_str(), 0700) != 0) failWith(folder, "cannot make private");
      return false;
    }
    const fs::path aside = setAsideFor(data, name.display, now);
    if (::rename(folder.c_str(), aside.c_str()) != 0) failWith(folder, "cannot move aside");
    logLine("the game left under " + name.display + " without an account was moved to " +
            (fs::path(kRemovedFolder) / aside.filename()).string());
  } else if (errno != ENOENT) {
    failWith(folder, "cannot look at");
  }
  if (::mkdir(folder.c_str(), 0700) != 0) failWith(folder, "cannot make");
  return true;
}

}  // namespace

NewAccount makeAccount(Database& db, const fs::path& data, const PlayerName& name, const std::string& hash,
                       std::int64_t now) {
  Accounts accounts(db);
  bool made = false;
  try {
    return db.write([&] {
      // The transaction holds the write lock: no other sign-up takes the name meanwhile.
      if (accounts.find(name.key)) return NewAccount::Taken;
      made = prepareFolder(data, name, now);
      if (!accounts.add({name.display, hash, false, 0, now})) throw std::runtime_error("the name was taken meanwhile");
      return NewAccount::Made;
    }, Database::Durability::Full);
  } catch (...) {
    if (made) ::rmdir((data / kPlayersFolder / name.display).c_str());
    throw;
  }
}

}  // namespace serve
