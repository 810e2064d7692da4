// The game folder's locks: one holder at a time, released with its last
// descriptor, held by the programs the launcher starts, waited for where
// only such a program holds it, undone by nothing done to the files; and
// the clean-up of stale temporary files when it is taken.
#include "zuvav/folder_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace zuvav {
namespace {

using testing_support::TempFolder;

// The number of a process that has ended and been reaped: no process has it
// until the numbers wrap around.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::string temporaryName(std::string_view file, pid_t pid) {
  return "." + std::string(file) + "." + std::to_string(pid) + ".tmp";
}

TEST(FolderLock, IsHeldByOneAtATimeAndFreeOnceReleased) {
  const TempFolder folder;
  std::optional<FolderLock> first(FolderLock::take(folder.path()));
  ASSERT_TRUE(first->held()) << first->problem();
  EXPECT_TRUE(folder.has(kLockFile));

  const FolderLock second = FolderLock::take(folder.path());
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.refusal(), FolderLock::Refusal::InUse);
  EXPECT_EQ(refusalText(second, folder.path()),
            "this game is open in another terminal (" + folder.path().string() +
                "); end it there first, or name another game folder with --dir");

  first.reset();
  const FolderLock third = FolderLock::take(folder.path());
  EXPECT_TRUE(third.held());
  EXPECT_EQ(third.refusal(), FolderLock::Refusal::None);
}

TEST(FolderLock, AMovedLockStaysHeldAndIsReleasedOnce) {
  const TempFolder folder;
  FolderLock taken = FolderLock::take(folder.path());
  FolderLock moved = std::move(taken);
  EXPECT_FALSE(taken.held());  // NOLINT(bugprone-use-after-move): the moved-from lock holds nothing
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(FolderLock::take(folder.path()).held());
}

TEST(FolderLock, AProgramStartedUnderItHoldsTheFolderUntilItEnds) {
  const TempFolder folder;
  std::optional<FolderLock> launcher(FolderLock::take(folder.path()));
  ASSERT_TRUE(launcher->held());

  // The child reports its exec by the close-on-exec pipe closing.
  int execed[2];
  ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(execed[1]);
  char byte = 0;
  ASSERT_EQ(::read(execed[0], &byte, 1), 0);
  ::close(execed[0]);

  launcher.reset();  // the launcher is gone; the program it started runs on
  const FolderLock whileChildRuns = FolderLock::take(folder.path());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(whileChildRuns.refusal(), FolderLock::Refusal::InUse);
  EXPECT_TRUE(FolderLock::take(folder.path()).held());
}

TEST(FolderLock, AFolderThatCannotHoldTheLockFileIsAFailureWithItsReason) {
  const TempFolder folder;
  const FolderLock lock = FolderLock::take(folder.path() / "missing");
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.refusal(), FolderLock::Refusal::Failed);
  EXPECT_EQ(lock.problem(), "File not found: ZUVAV.LCK");
  EXPECT_EQ(refusalText(lock, "/g"), "cannot lock the game folder /g: File not found: ZUVAV.LCK");
}

// A program the launcher started, running on after it: the sleep holds the
// folder lock it inherited, and only it.
class ProgramWithoutItsLauncher {
 public:
  explicit ProgramWithoutItsLauncher(const std::filesystem::path& folder) {
    std::optional<FolderLock> launcher(FolderLock::take(folder));
    EXPECT_TRUE(launcher->held());
    int execed[2];
    EXPECT_EQ(::pipe2(execed, O_CLOEXEC), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(execed[1]);
    char byte = 0;
    EXPECT_EQ(::read(execed[0], &byte, 1), 0);  // the close-on-exec pipe closes at the exec
    ::close(execed[0]);
  }
  ~ProgramWithoutItsLauncher() { end(); }
  // The program ends, its files written: the folder is free.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(FolderLock, AFolderThatOnlyAProgramOfAGoneLauncherHoldsIsWaitedForUntilItIsFree) {
  const TempFolder folder;
  ProgramWithoutItsLauncher program(folder.path());
  int waits = 0;
  const FolderLock lock = FolderLock::take(folder.path(), [&] {
    if (++waits == 3) program.end();
    return true;
  });
  EXPECT_TRUE(lock.held()) << lock.problem();
  EXPECT_TRUE(lock.waited());
  EXPECT_EQ(waits, 3);
}

TEST(FolderLock, AWaitGivenUpIsARefusalAsForAGameOpenElsewhere) {
  const TempFolder folder;
  const ProgramWithoutItsLauncher program(folder.path());
  int waits = 0;
  const FolderLock lock = FolderLock::take(folder.path(), [&] { return ++waits < 5; });
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(lock.refusal(), FolderLock::Refusal::InUse);
  EXPECT_EQ(refusalStatus(lock), game::kFolderInUseStatus);
}

TEST(FolderLock, ALauncherAtWorkIsNeverWaitedFor) {
  const TempFolder folder;
  const FolderLock first = FolderLock::take(folder.path());
  ASSERT_TRUE(first.held());
  int waits = 0;
  const FolderLock second = FolderLock::take(folder.path(), [&] { return ++waits < 100; });
  EXPECT_EQ(second.refusal(), FolderLock::Refusal::InUse);
  EXPECT_EQ(waits, 0);
}

// The exclusion rests on no file: whatever is done to the files of a held
// folder, a second launcher is refused and finds the folder as it was.
TEST(FolderLock, NothingDoneToTheFilesOfAHeldFolderLetsASecondIn) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> undo;
    bool waits;  // the holder cannot be told from a fight that is ending
  };
  const Case cases[] = {
      {"ZUVAV.LCK removed", [](const TempFolder& f) { std::filesystem::remove(f.path() / "ZUVAV.LCK"); }, false},
      {"ZUVAV.LCK moved away",
       [](const TempFolder& f) { std::filesystem::rename(f.path() / "ZUVAV.LCK", f.path() / "OLD.LCK"); }, false},
      {"another file moved over ZUVAV.LCK",
       [](const TempFolder& f) {
         f.write("OTHER", "");
         std::filesystem::rename(f.path() / "OTHER", f.path() / "ZUVAV.LCK");
       },
       true},
      {"every file removed", [](const TempFolder& f) {
         for (const auto& entry : std::filesystem::directory_iterator(f.path())) std::filesystem::remove(entry.path());
       },
       false},
      {"CHARACTR.BAK replaced", [](const TempFolder& f) { f.write("CHARACTR.BAK", "another"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    folder.write("CHARACTR.BAK", "the character");
    const FolderLock first = FolderLock::take(folder.path());
    ASSERT_TRUE(first.held());
    c.undo(folder);
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) before.push_back(entry.path().filename());
    std::sort(before.begin(), before.end());

    int waits = 0;
    const FolderLock second = FolderLock::take(folder.path(), [&] { return ++waits < 3; });
    EXPECT_FALSE(second.held());
    EXPECT_EQ(refusalStatus(second), game::kFolderInUseStatus);
    EXPECT_EQ(waits, c.waits ? 3 : 0);
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) after.push_back(entry.path().filename());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the refused launcher changed the folder";
  }
}

TEST(FolderLock, TheWaitSaysSoOnceAndGivesUpWhenItsPatienceIsOver) {
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  const auto patience = std::chrono::milliseconds(30);
  const std::function<bool()> wait = waitForTheLastFight(errors, patience, std::chrono::milliseconds(5));
  const auto start = std::chrono::steady_clock::now();
  int waits = 1;
  while (wait()) ++waits;
  EXPECT_GE(std::chrono::steady_clock::now() - start, patience);
  EXPECT_GT(waits, 1);
  std::rewind(errors);
  char text[256] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, errors);
  std::fclose(errors);
  EXPECT_EQ(std::string(text, length), "zuvav: the last fight in this folder is ending...\n");
}

// A game open elsewhere ends the launcher with a status of its own; any
// other failure with the status of every other error.
TEST(FolderLock, AGameOpenElsewhereHasAnExitStatusOfItsOwn) {
  const TempFolder folder;
  const FolderLock held = FolderLock::take(folder.path());
  ASSERT_TRUE(held.held());
  EXPECT_EQ(refusalStatus(FolderLock::take(folder.path())), game::kFolderInUseStatus);
  EXPECT_EQ(refusalStatus(FolderLock::take(folder.path() / "missing")), 1);
}

TEST(StaleTemporaryFiles, OnlyTheGamesOwnWhoseWriterIsGoneAreRemovedWhenTheLockIsTaken) {
  const TempFolder folder;
  const pid_t gone = endedProcess();
  const pid_t alive = ::getpid();
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {temporaryName("CHARACTR.BAK", gone), true},
      {temporaryName("OPTIONS.DAT", gone), true},
      {temporaryName("VORNAL1.SAV", gone), true},
      {temporaryName("CHARACTR.KEP", gone), true},
      {temporaryName("SCORES.DAT", gone), true},
      {temporaryName("CHARACTR.BAK", alive), false},    // its writer may still rename it
      {temporaryName("NOTES.TXT", gone), false},        // not a file of the game
      {".CHARACTR.BAK.12x.tmp", false},                 // not a process number
      {".CHARACTR.BAK..tmp", false},
      {".CHARACTR.BAK.0" + std::to_string(gone) + ".tmp", false},
      {"CHARACTR.BAK." + std::to_string(gone) + ".tmp", false},  // not hidden
      {"CHARACTR.BAK", false},
  };
  for (const Case& c : cases) folder.write(c.name, "content");

  const FolderLock lock = FolderLock::take(folder.path());
  ASSERT_TRUE(lock.held());
  for (const Case& c : cases) EXPECT_EQ(folder.has(c.name), !c.removed) << c.name;
  EXPECT_EQ(lock.removed().size(), 5u);
}

TEST(StaleTemporaryFiles, ALinkOrAFolderUnderSuchANameIsLeftAlone) {
  const TempFolder folder;
  const pid_t gone = endedProcess();
  folder.write("target", "kept");
  const std::string link = temporaryName("CHARACTR.BAK", gone);
  const std::string directory = temporaryName("OPTIONS.DAT", gone);
  std::filesystem::create_symlink(folder.path() / "target", folder.path() / link);
  std::filesystem::create_directory(folder.path() / directory);

  EXPECT_TRUE(removeStaleTemporaryFiles(folder.path()).empty());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / link));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / directory));
  EXPECT_EQ(folder.read("target"), "kept");
}

TEST(StaleTemporaryFiles, ASecondLauncherRemovesNothing) {
  const TempFolder folder;
  const FolderLock held = FolderLock::take(folder.path());
  const std::string stale = temporaryName("CHARACTR.BAK", endedProcess());
  folder.write(stale, "half a file");
  const FolderLock refused = FolderLock::take(folder.path());
  EXPECT_FALSE(refused.held());
  EXPECT_TRUE(refused.removed().empty());
  EXPECT_TRUE(folder.has(stale));
}

}  // namespace
}  // namespace zuvav
