// One player per game folder: the launcher holds an exclusive lock on a lock
// file inside the folder for as long as it runs, and a second launcher on
// the same folder refuses before it touches any file of the game.
//
// The lock is flock(2) on ZUVAV.LCK. The kernel releases it when the last
// descriptor of it closes, so a launcher that crashes or is killed never
// leaves a stale lock behind. The descriptor is inherited by title and
// combat (it is not close-on-exec): a child that outlives a killed launcher
// and still hands its character off keeps the folder to itself until it has
// written its files, and only then can the next launcher start there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/exit_status.h"

namespace zuvav {

inline constexpr std::string_view kLockFile = "ZUVAV.LCK";

class FolderLock {
 public:
  enum class Refusal { None, InUse, Failed };

  // Takes the lock on `folder` without waiting. When another launcher holds
  // it the result is InUse; when the lock file cannot be made or locked it
  // is Failed, with the reason in `problem`. Once taken, the temporary
  // files left by writers that no longer exist are removed.
  static FolderLock take(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return fd_ >= 0; }
  Refusal refusal() const { return refusal_; }
  const std::string& problem() const { return problem_; }
  // The stale temporary files removed when the lock was taken.
  const std::vector<std::string>& removed() const { return removed_; }

 private:
  FolderLock() = default;

  int fd_ = -1;
  Refusal refusal_ = Refusal::None;
  std::string problem_;
  std::vector<std::string> removed_;
};

// What the launcher says on the standard error when it cannot have the folder.
std::string refusalText(const FolderLock& lock, const std::filesystem::path& folder);

// The launcher's exit status when it cannot have the folder:
// game::kFolderInUseStatus when another launcher holds it, 1 otherwise.
int refusalStatus(const FolderLock& lock);

// For the launcher's start: the lock, held; or one not held, after the
// reason has been written to `errors` (the launcher then ends with
// refusalStatus).
FolderLock lockGameFolder(const std::filesystem::path& folder, std::FILE* errors = stderr);

// Removes the hidden temporary files that a replace of one of the game's
// files leaves when its writer is killed (".CHARACTR.BAK.<pid>.tmp"), where
// no process <pid> exists any more. Any other file stays. Returns the names
// removed.
std::vector<std::string> removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace zuvav
