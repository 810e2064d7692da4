// Making the data folder, taking its lock and opening its database.
#include "data_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "accounts.h"
#include "accounts_file.h"
#include "host_schema.h"
#include "log.h"

namespace serve {
namespace {

// Sets up the folder the host lives in and opens the database there. prepareDataFolder must come
// first: it makes the data folder and the players' folder and takes the lock, and mkdir makes one
// level only, so playerFolder relies on those parents. openDatabase then brings in an older
// accounts file and checks the accounts. Folders all go through makeOwnFolder, which accepts one
// that exists but, by using lstat, refuses a link even if it leads to a folder.
void makeOwnFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error(folder.string() + " is not a folder");
  }
}

}  // namespace

void prepareDataFolder(const std::filesystem::path& data) {
  makeOwnFolder(data);
  makeOwnFolder(data / kPlayersFolder);
  const std::filesystem::path lock = data / kHostLockFile;
  // Left open on purpose: the lock lasts as long as the host.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + lock.string() + ": " + std::strerror(errno));
  // LOCK_NB makes a second host fail at once instead of waiting for the first to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw std::runtime_error("another host is using " + data.string());
  }
}

std::unique_ptr<Database> openDatabase(const std::filesystem::path& data) {
  auto db = std::make_unique<Database>(data / kDatabaseFile, hostSchema());
  if (const std::size_t moved = moveAccountsFile(*db, data); moved > 0) {
    logLine("moved " + std::to_string(moved) + " accounts from the accounts file into the database; the file is kept as " +
            std::string(kAccountsBackup));
  }
  // Runs after the move, so the accounts just brought in are checked too.
  Accounts(*db).verify();
  return db;
}

std::filesystem::path playerFolder(const std::filesystem::path& data, std::string_view folderName) {
  const std::filesystem::path folder = data / kPlayersFolder / std::string(folderName);
  makeOwnFolder(folder);
  return folder;
}

}  // namespace serve
