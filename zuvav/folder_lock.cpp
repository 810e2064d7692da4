// The game folder's locks, the wait for the last fight, and the clean-up of
// temporary files that killed writers left behind.
#include "folder_lock.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "console/files.h"
#include "error_output.h"
#include "game/handoff_files.h"
#include "game_folder.h"
#include "hall_of_fame.h"
#include "pending_records.h"

namespace zuvav {
namespace {

// Every file of the game that is written by a replace, and so can leave a
// temporary file behind.
constexpr std::array<std::string_view, 10> kReplacedFiles = {
    game::kConfigFile,  game::kGameDataFile, game::kCharacterFile, game::kOptionsFile, game::kSaveFile,
    kKeptCharacterFile, kKeptGameDataFile,   kTownFile,            kScoresFile,         kPendingScoresFile,
};

// The writer's process number of a temporary file, named as FileStore's
// replace names it: a dot, the file's name, a dot, the number, ".tmp".
std::optional<pid_t> temporaryWriter(std::string_view entry) {
  constexpr std::string_view kSuffix = ".tmp";
  for (const std::string_view name : kReplacedFiles) {
    const std::string prefix = "." + std::string(name) + ".";
    if (!entry.starts_with(prefix) || !entry.ends_with(kSuffix)) continue;
    const std::string_view digits = entry.substr(prefix.size(), entry.size() - prefix.size() - kSuffix.size());
    if (digits.empty() || digits.front() == '0') return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
  }
  return std::nullopt;
}

// Only a process that surely does not exist counts as gone: one we may not
// signal (EPERM) still exists.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// flock without waiting: 0, or the error number (EWOULDBLOCK when it is held).
int lockAtOnce(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// ZUVAV.LCK, made when it is missing; `made` tells whether this call made it.
int openLockFile(const std::filesystem::path& path, bool& made) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;  // the launcher's alone
  for (;;) {
    const int fd = ::open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int created = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (created >= 0 || errno != EEXIST) {
      made = created >= 0;
      return created;
    }
    // another launcher made it just now: open that one
  }
}

}  // namespace

FolderLock FolderLock::take(const std::filesystem::path& folder, const std::function<bool()>& waitAWhile) {
  FolderLock lock;
  const std::filesystem::path lockFile = folder / std::string(kLockFile);
  bool madeLockFile = false;
  const auto refuse = [&](Refusal refusal, int error, std::string_view what) {
    lock.refusal_ = refusal;
    lock.problem_ = console::errorReason(error) + (what.empty() ? "" : ": " + std::string(what));
    // A lock file made here goes again, while it is still locked: the
    // folder stays as it was found.
    if (madeLockFile) ::unlink(lockFile.c_str());
    lock.release();
    return std::move(lock);
  };

  lock.launcherFd_ = openLockFile(lockFile, madeLockFile);
  if (lock.launcherFd_ < 0) return refuse(Refusal::Failed, errno, kLockFile);
  if (const int error = lockAtOnce(lock.launcherFd_); error != 0) {
    return refuse(error == EWOULDBLOCK ? Refusal::InUse : Refusal::Failed, error, kLockFile);
  }
  // Not close-on-exec: title and combat hold the folder too (see the header).
  lock.folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (lock.folderFd_ < 0) return refuse(Refusal::Failed, errno, {});
  for (;;) {
    const int error = lockAtOnce(lock.folderFd_);
    if (error == 0) break;
    if (error != EWOULDBLOCK) return refuse(Refusal::Failed, error, {});
    // Held, but by no launcher: the last fight of one that is gone, unless
    // ZUVAV.LCK was taken away under a launcher at work.
    if (madeLockFile || !waitAWhile || !waitAWhile()) return refuse(Refusal::InUse, error, {});
    lock.waited_ = true;
  }
  lock.removed_ = removeStaleTemporaryFiles(folder);
  return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : launcherFd_(std::exchange(other.launcherFd_, -1)),
      folderFd_(std::exchange(other.folderFd_, -1)),
      refusal_(other.refusal_),
      problem_(std::move(other.problem_)),
      waited_(other.waited_),
      removed_(std::move(other.removed_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    launcherFd_ = std::exchange(other.launcherFd_, -1);
    folderFd_ = std::exchange(other.folderFd_, -1);
    refusal_ = other.refusal_;
    problem_ = std::move(other.problem_);
    waited_ = other.waited_;
    removed_ = std::move(other.removed_);
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

// Closing a descriptor releases its lock. The launcher lock goes first: a
// launcher that comes as this one ends waits a moment instead of being refused.
void FolderLock::release() {
  if (launcherFd_ >= 0) ::close(std::exchange(launcherFd_, -1));
  if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
}

std::string refusalText(const FolderLock& lock, const std::filesystem::path& folder) {
  if (lock.refusal() == FolderLock::Refusal::InUse) {
    return "this game is open in another terminal (" + folder.string() +
           "); end it there first, or name another game folder with --dir";
  }
  return "cannot lock the game folder " + folder.string() + ": " + lock.problem();
}

int refusalStatus(const FolderLock& lock) { return lock.refusal() == FolderLock::Refusal::InUse ? game::kFolderInUseStatus : 1; }

std::function<bool()> waitForTheLastFight(std::FILE* errors, std::chrono::milliseconds patience,
                                          std::chrono::milliseconds step) {
  using Clock = std::chrono::steady_clock;
  return [errors, patience, step, since = std::optional<Clock::time_point>()]() mutable {
    if (!since) {
      since = Clock::now();
      tellError(kLastFightEnding, errors);
    }
    if (Clock::now() - *since >= patience) return false;
    std::this_thread::sleep_for(step);
    return true;
  };
}

std::vector<std::string> removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> removed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> writer = temporaryWriter(name);
    // A replace makes its temporary file itself, never through a link.
    std::error_code ignored;
    if (!writer || !processGone(*writer) || it->symlink_status(ignored).type() != std::filesystem::file_type::regular) {
      continue;
    }
    if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
  }
  return removed;
}

}  // namespace zuvav
