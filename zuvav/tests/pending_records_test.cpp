// Records on their way into the hall of fame, on the real file system: kept
// in SCORES.NEW while SCORES.DAT cannot take them (immutable, a named pipe,
// a folder or a link in its place, a full disk, no permission), landed once
// the fault is gone, and never twice, not even after a landing cut off
// between its writes.
#include "zuvav/pending_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/system_calls.h"
#include "tests/support/as_plain_user.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;
using zuvav::kPendingScoresFile;
using zuvav::kScoresFile;
using zuvav::Record;

Record record(std::string name) { return {std::move(name), "WARRIOR", 3, 900, 50, "2026-12-24", "KILLED", "NOVICE"}; }

// How many lines of SCORES.DAT are the record's.
int timesIn(const std::filesystem::path& folder, const Record& r) {
  const std::string content = console::FileStore(folder).read(kScoresFile);
  const std::string line = zuvav::recordLine(r);
  int times = 0;
  for (std::size_t at = content.find(line); at != std::string::npos; at = content.find(line, at + 1)) ++times;
  return times;
}

// The immutable attribute on a file while it lives; it needs a file system
// that has it and the right to set it (root, mostly).
class Immutable {
 public:
  explicit Immutable(const std::filesystem::path& path) : path_(path) { set_ = change(true); }
  ~Immutable() { remove(); }
  bool set() const { return set_; }
  void remove() {
    if (set_) change(false);
    set_ = false;
  }

 private:
  bool change(bool on) {
    const console::FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (!fd.valid() || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
  }
  std::filesystem::path path_;
  bool set_ = false;
};

// A fault in SCORES.DAT's way, set up on a folder and taken away again.
struct Fault {
  const char* what;
  std::string reason;  // as the failure says it, naming SCORES.DAT
  std::function<bool(const TempFolder&, console::FileStore&)> arrange;  // false: not here
  std::function<void(const TempFolder&, console::FileStore&)> remove;
};

std::vector<Fault> faults() {
  const auto path = [](const TempFolder& f) { return f.path() / std::string(kScoresFile); };
  auto immutable = std::make_shared<std::optional<Immutable>>();
  return {
      {"an immutable SCORES.DAT", "Permission denied: SCORES.DAT",
       [=](const TempFolder& f, console::FileStore&) {
         f.write(kScoresFile, zuvav::recordLine(record("OLD")));
         immutable->emplace(path(f));
         return (*immutable)->set();
       },
       [=](const TempFolder&, console::FileStore&) { immutable->reset(); }},
      {"a named pipe in its place", "Not a file: SCORES.DAT",
       [=](const TempFolder& f, console::FileStore&) { return ::mkfifo(path(f).c_str(), 0600) == 0; },
       [=](const TempFolder& f, console::FileStore&) { std::filesystem::remove(path(f)); }},
      {"a folder in its place", "Not a file: SCORES.DAT",
       [=](const TempFolder& f, console::FileStore&) { return std::filesystem::create_directory(path(f)); },
       [=](const TempFolder& f, console::FileStore&) { std::filesystem::remove(path(f)); }},
      {"a link in its place", "A link, not a file: SCORES.DAT",
       [=](const TempFolder& f, console::FileStore&) {
         f.write("ELSEWHERE", zuvav::recordLine(record("OLD")));
         std::filesystem::create_symlink(f.path() / "ELSEWHERE", path(f));
         return true;
       },
       [=](const TempFolder& f, console::FileStore&) { std::filesystem::remove(path(f)); }},
      {"a full disk", "Disk full: SCORES.DAT",
       [](const TempFolder&, console::FileStore& files) {
         files.setWriteFault(
             [](std::string_view name) { return name == kScoresFile ? ENOSPC : 0; });
         return true;
       },
       [](const TempFolder&, console::FileStore& files) { files.setWriteFault({}); }},
      {"no permission to write it", "Permission denied: SCORES.DAT",
       [](const TempFolder&, console::FileStore& files) {
         files.setWriteFault(
             [](std::string_view name) { return name == kScoresFile ? EACCES : 0; });
         return true;
       },
       [](const TempFolder&, console::FileStore& files) { files.setWriteFault({}); }},
  };
}

class FaultsInTheWay : public ::testing::TestWithParam<Fault> {};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

TEST_P(FaultsInTheWay, KeepTheRecordWaitingAndItLandsOnceWhenTheFaultIsGone) {
  const Fault& fault = GetParam();
  {
    const TempFolder folder;
    console::FileStore files(folder.path());
    if (!fault.arrange(folder, files)) GTEST_SKIP() << fault.what << " cannot be set up here";
    const Record dead = record("ARWEN");
    std::vector<Record> unkept;
    zuvav::keepPending(files, dead);
    zuvav::Landing landing = zuvav::landPending(files, unkept);
    ASSERT_TRUE(landing.failure.has_value());
    EXPECT_EQ(std::string(landing.failure->what()), fault.reason);
    EXPECT_TRUE(landing.landed.empty());
    EXPECT_EQ(landing.waiting, 1u);
    EXPECT_TRUE(landing.kept);
    EXPECT_EQ(zuvav::pendingRecords(files), std::vector<Record>{dead});
    // Tried again with the fault still there: still waiting, once.
    landing = zuvav::landPending(files, unkept);
    EXPECT_TRUE(landing.failure.has_value());
    EXPECT_EQ(zuvav::pendingRecords(files), std::vector<Record>{dead});

    fault.remove(folder, files);
    landing = zuvav::landPending(files, unkept);
    EXPECT_FALSE(landing.failure.has_value()) << landing.failure->what();
    EXPECT_EQ(landing.landed, std::vector<Record>{dead});
    EXPECT_EQ(timesIn(folder.path(), dead), 1);
    EXPECT_FALSE(folder.has(kPendingScoresFile));
    // And again: nothing more lands.
    landing = zuvav::landPending(files, unkept);
    EXPECT_TRUE(landing.landed.empty());
    EXPECT_FALSE(landing.failure.has_value());
    EXPECT_EQ(timesIn(folder.path(), dead), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(SCORESDAT, FaultsInTheWay, ::testing::ValuesIn(faults()), testing_support::ByWhat());

TEST(PendingRecords, RecordsThatWaitedLandTogetherInTheOrderTheyCame) {
  const TempFolder folder;
  console::FileStore files(folder.path());
  folder.write(kScoresFile, zuvav::recordLine(record("OLD")));
  files.setWriteFault([](std::string_view name) { return name == kScoresFile ? EIO : 0; });
  std::vector<Record> unkept;
  for (const char* name : {"FIRST", "SECOND"}) {
    zuvav::keepPending(files, record(name));
    EXPECT_TRUE(zuvav::landPending(files, unkept).failure.has_value());
  }
  files.setWriteFault({});
  zuvav::keepPending(files, record("THIRD"));
  const zuvav::Landing landing = zuvav::landPending(files, unkept);
  EXPECT_EQ(landing.landed, (std::vector<Record>{record("FIRST"), record("SECOND"), record("THIRD")}));
  EXPECT_EQ(folder.read(kScoresFile), zuvav::recordLine(record("OLD")) + zuvav::recordLine(record("FIRST")) +
                                          zuvav::recordLine(record("SECOND")) + zuvav::recordLine(record("THIRD")));
}

// A landing cut off (the launcher killed) after SCORES.DAT took the records
// and before SCORES.NEW went: the next landing knows them landed.
TEST(PendingRecords, ALandingCutOffBeforeSCORESNEWWentLandsNothingTwice) {
  const TempFolder folder;
  console::FileStore files(folder.path());
  const Record dead = record("ARWEN");
  std::string asItWasWhenCut;
  files.setWriteFault([&](std::string_view name) {
    if (name == kScoresFile) asItWasWhenCut = folder.read(kPendingScoresFile);
    return 0;
  });
  std::vector<Record> unkept;
  zuvav::keepPending(files, dead);
  ASSERT_FALSE(zuvav::landPending(files, unkept).failure.has_value());
  ASSERT_FALSE(asItWasWhenCut.empty());
  folder.write(kPendingScoresFile, asItWasWhenCut);  // as the cut left it

  EXPECT_TRUE(zuvav::pendingRecords(files).empty());
  const zuvav::Landing again = zuvav::landPending(files, unkept);
  EXPECT_TRUE(again.landed.empty());
  EXPECT_EQ(timesIn(folder.path(), dead), 1);
  EXPECT_FALSE(folder.has(kPendingScoresFile));

  // A record kept after such a cut is the only one that waits.
  folder.write(kPendingScoresFile, asItWasWhenCut);
  zuvav::keepPending(files, record("BRAN"));
  EXPECT_EQ(zuvav::pendingRecords(files), std::vector<Record>{record("BRAN")});
  EXPECT_EQ(zuvav::landPending(files, unkept).landed, std::vector<Record>{record("BRAN")});
  EXPECT_EQ(timesIn(folder.path(), dead), 1);
}

// A landing noted, then SCORES.DAT not taken: the note does not count.
TEST(PendingRecords, ALandingThatFailedAfterItsNoteLandsLater) {
  const TempFolder folder;
  console::FileStore files(folder.path());
  files.setWriteFault([](std::string_view name) { return name == kScoresFile ? EIO : 0; });
  std::vector<Record> unkept;
  zuvav::keepPending(files, record("ARWEN"));
  EXPECT_TRUE(zuvav::landPending(files, unkept).failure.has_value());
  EXPECT_TRUE(folder.read(kPendingScoresFile).starts_with("#SCORES.DAT ")) << "no note was written";
  files.setWriteFault({});
  EXPECT_EQ(zuvav::landPending(files, unkept).landed, std::vector<Record>{record("ARWEN")});
  EXPECT_EQ(timesIn(folder.path(), record("ARWEN")), 1);
}

// Where SCORES.NEW cannot be written either, the record waits in memory and
// lands from there; where SCORES.DAT can be written, it lands at once.
TEST(PendingRecords, ARecordThatCannotBeKeptWaitsInMemory) {
  struct Case {
    const char* what;
    bool scoresWritable;
  };
  for (const Case c : {Case{"SCORES.DAT can be written", true}, Case{"neither can be written", false}}) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    console::FileStore files(folder.path());
    bool scoresWritable = c.scoresWritable;
    files.setWriteFault([&](std::string_view name) {
      if (name == kPendingScoresFile) return ENOSPC;
      return name == kScoresFile && !scoresWritable ? ENOSPC : 0;
    });
    std::vector<Record> unkept;
    EXPECT_THROW(zuvav::keepPending(files, record("ARWEN")), console::FatalError);
    unkept.push_back(record("ARWEN"));
    zuvav::Landing landing = zuvav::landPending(files, unkept);
    if (c.scoresWritable) {
      EXPECT_FALSE(landing.failure.has_value());
      EXPECT_TRUE(unkept.empty());
      EXPECT_EQ(timesIn(folder.path(), record("ARWEN")), 1);
      continue;
    }
    ASSERT_TRUE(landing.failure.has_value());
    EXPECT_FALSE(landing.kept);
    EXPECT_EQ(landing.waiting, 1u);
    EXPECT_EQ(unkept.size(), 1u);
    scoresWritable = true;
    landing = zuvav::landPending(files, unkept);
    EXPECT_FALSE(landing.failure.has_value());
    EXPECT_TRUE(unkept.empty());
    EXPECT_EQ(timesIn(folder.path(), record("ARWEN")), 1);
  }
}

// A folder a plain user may not write: nothing can be kept on the disk, the
// record waits in memory; once the folder may be written again, it lands.
TEST(PendingRecords, AFolderThatMayNotBeWrittenKeepsTheRecordInMemoryUntilItMay) {
  const TempFolder temp;
  const std::filesystem::path game = temp.path() / "game";
  std::filesystem::create_directory(game);
  testing_support::openToNobody(temp.path());
  constexpr int kLanded = 0, kNotRefused = 1, kNotLanded = 2, kUnreachable = 3;
  const int result = testing_support::asPlainUser([&] {
    if (::access(game.c_str(), W_OK) != 0) return kUnreachable;
    std::filesystem::permissions(game, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const console::FileStore files(game);
    std::vector<Record> unkept;
    try {
      zuvav::keepPending(files, record("ARWEN"));
      return kNotRefused;
    } catch (const console::FatalError&) {
      unkept.push_back(record("ARWEN"));
    }
    const zuvav::Landing refused = zuvav::landPending(files, unkept);
    if (!refused.failure || std::string(refused.failure->what()) != "Permission denied: SCORES.DAT" || refused.kept) {
      return kNotRefused;
    }
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    const zuvav::Landing landed = zuvav::landPending(files, unkept);
    return landed.landed.size() == 1 && unkept.empty() ? kLanded : kNotLanded;
  });
  if (result == kUnreachable) GTEST_SKIP() << "a plain user cannot reach the temporary folder here";
  EXPECT_EQ(result, kLanded);
  EXPECT_EQ(timesIn(game, record("ARWEN")), 1);
}

}  // namespace
