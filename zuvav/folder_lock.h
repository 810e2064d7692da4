// One player per game folder, whatever happens to the files in it: the
// launcher holds the folder for as long as it runs, and a second launcher
// on the same folder refuses before it touches any file of the game, or,
// where only the last fight of a launcher that is gone still holds it,
// waits for that fight to hand its character off.
//
// Two locks, both flock(2), which the kernel releases when the last
// descriptor that holds one closes, so that no crash leaves a stale lock:
//   the folder lock     on the game folder's own descriptor. No file in the
//                       folder can undo it: removing or replacing any of
//                       them, ZUVAV.LCK too, leaves the folder what it is.
//                       It is inherited by title and combat (not
//                       close-on-exec): a program that outlives a killed
//                       launcher and still hands its character off keeps
//                       the folder until it has written its files.
//   the launcher lock   on ZUVAV.LCK, held by the launcher alone
//                       (close-on-exec). It tells a folder whose launcher
//                       is at work, refused at once, from one that only the
//                       last fight of a launcher that is gone holds.
// A launcher takes the launcher lock first, so that of the launchers that
// come for a folder one at most goes on to the folder lock; only the folder
// lock lets it play. Where ZUVAV.LCK was removed while the folder is held,
// the launcher cannot tell who holds it and is refused at once; where it
// was replaced by another file, it takes the holder for a fight that is
// ending, waits as for one, and is refused once the wait is over.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/exit_status.h"

namespace zuvav {

inline constexpr std::string_view kLockFile = "ZUVAV.LCK";

// How long a launcher waits for the last fight of a launcher that is gone.
inline constexpr std::chrono::milliseconds kLastFightPatience{10000};
// What a waiting launcher says, once, on its standard error.
inline constexpr std::string_view kLastFightEnding = "the last fight in this folder is ending...";

class FolderLock {
 public:
  enum class Refusal { None, InUse, Failed };

  // Takes the locks on `folder` (see above). When a launcher holds the
  // folder the result is InUse at once. When a program of the game holds it
  // without its launcher, `waitAWhile` is called again and again while it
  // does: it waits a little and returns whether to go on waiting; without
  // one, or once it gives up, the result is InUse. When a lock cannot be
  // made or taken it is Failed, with the reason in `problem`. A launcher
  // refused leaves the folder as it found it; once the folder is held, the
  // temporary files left by writers that no longer exist are removed.
  static FolderLock take(const std::filesystem::path& folder, const std::function<bool()>& waitAWhile = {});

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return folderFd_ >= 0; }
  Refusal refusal() const { return refusal_; }
  const std::string& problem() const { return problem_; }
  // Whether the launcher waited for the last fight of a launcher that was gone.
  bool waited() const { return waited_; }
  // The stale temporary files removed when the lock was taken.
  const std::vector<std::string>& removed() const { return removed_; }

 private:
  FolderLock() = default;
  void release();

  int launcherFd_ = -1;
  int folderFd_ = -1;
  Refusal refusal_ = Refusal::None;
  std::string problem_;
  bool waited_ = false;
  std::vector<std::string> removed_;
};

// What the launcher says when it cannot have the folder, shown as `folder`.
std::string refusalText(const FolderLock& lock, const std::filesystem::path& folder);

// The launcher's exit status when it cannot have the folder:
// game::kFolderInUseStatus when it is held, 1 otherwise.
int refusalStatus(const FolderLock& lock);

// The launcher's wait for the last fight: the first call writes
// kLastFightEnding on `errors`, each waits `step`, and they go on until
// `patience` has passed since the first.
std::function<bool()> waitForTheLastFight(std::FILE* errors = stderr,
                                          std::chrono::milliseconds patience = kLastFightPatience,
                                          std::chrono::milliseconds step = std::chrono::milliseconds(20));

// Removes the hidden temporary files that a replace of one of the game's
// files leaves when its writer is killed (".CHARACTR.BAK.<pid>.tmp"), where
// no process <pid> exists any more. Any other file stays. Returns the names
// removed.
std::vector<std::string> removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace zuvav
