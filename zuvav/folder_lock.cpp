// The game folder's lock and the clean-up of temporary files that killed
// writers left behind.
#include "folder_lock.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "console/files.h"
#include "error_output.h"
#include "game/handoff_files.h"
#include "game_folder.h"
#include "hall_of_fame.h"

namespace zuvav {
namespace {

// Every file of the game that is written by a replace, and so can leave a
// temporary file behind.
constexpr std::array<std::string_view, 9> kReplacedFiles = {
    game::kConfigFile, game::kGameDataFile, game::kCharacterFile, game::kOptionsFile, game::kSaveFile,
    kKeptCharacterFile,  kKeptGameDataFile,     kTownFile,              kScoresFile,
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

}  // namespace

FolderLock FolderLock::take(const std::filesystem::path& folder) {
  FolderLock lock;
  const std::filesystem::path path = folder / std::string(kLockFile);
  // Not close-on-exec: title and combat hold the folder too (see the header).
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  if (fd < 0) {
    lock.refusal_ = Refusal::Failed;
    lock.problem_ = console::errorReason(errno) + ": " + std::string(kLockFile);
    return lock;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    lock.refusal_ = error == EWOULDBLOCK ? Refusal::InUse : Refusal::Failed;
    lock.problem_ = console::errorReason(error) + ": " + std::string(kLockFile);
    return lock;
  }
  lock.fd_ = fd;
  lock.removed_ = removeStaleTemporaryFiles(folder);
  return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), refusal_(other.refusal_), problem_(std::move(other.problem_)), removed_(std::move(other.removed_)) {
  other.fd_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    refusal_ = other.refusal_;
    problem_ = std::move(other.problem_);
    removed_ = std::move(other.removed_);
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

std::string refusalText(const FolderLock& lock, const std::filesystem::path& folder) {
  if (lock.refusal() == FolderLock::Refusal::InUse) {
    return "this game is open in another terminal (" + folder.string() +
           "); end it there first, or name another game folder with --dir";
  }
  return "cannot lock the game folder " + folder.string() + ": " + lock.problem();
}

int refusalStatus(const FolderLock& lock) { return lock.refusal() == FolderLock::Refusal::InUse ? game::kFolderInUseStatus : 1; }

FolderLock lockGameFolder(const std::filesystem::path& folder, std::FILE* errors) {
  FolderLock lock = FolderLock::take(folder);
  if (!lock.held()) tellError(refusalText(lock, folder), errors);
  return lock;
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
