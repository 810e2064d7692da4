// Files: reading whole, atomic replacement and the failure messages.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/files.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// The file a name stands for, to tell a second name from a copy.
ino_t fileOf(const TempFolder& folder, const char* name) {
  struct stat info {};
  // A name that cannot be looked up gives 0, so two missing names would look like one file; equal
  // numbers prove a shared file only where the name is known to exist.
  return ::stat((folder.path() / name).c_str(), &info) == 0 ? info.st_ino : 0;
}

// Counts hidden names too, since directory_iterator leaves out only "." and "..", so a leftover
// temporary file that starts with a dot shows up here.
std::size_t entries(const TempFolder& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++count;
  return count;
}

// One call serves for both cases: the first replace creates the file, the second overwrites it.
TEST(Files, ReadReplaceRemove) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  files.replace("A.DAT", "one\r\n");
  EXPECT_EQ(files.read("A.DAT"), "one\r\n");
  files.replace("A.DAT", "two\r\n");
  // Read through the test's folder, so that the check of what was written does not depend on
  // FileStore's own reading.
  EXPECT_EQ(folder.read("A.DAT"), "two\r\n");
  EXPECT_TRUE(files.exists("A.DAT"));
  files.remove("A.DAT");
  EXPECT_FALSE(files.exists("A.DAT"));
  // Only the file itself is left: no temporary files.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The message is the reason, a colon and the file's name, while `reason` holds the first part
// alone.
TEST(Files, FailuresNameTheReasonAndTheFile) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  try {
    files.read("CHARACTR.BAK");
    // Reached only if the read did not throw; FAIL records the failure and returns from the test.
    FAIL() << "no error";
  } catch (const console::FatalError& error) {
    EXPECT_STREQ(error.what(), "File not found: CHARACTR.BAK");
    EXPECT_EQ(error.reason, "File not found");
  }
  // Removing a file that is not there is an error, not a silent success.
  EXPECT_THROW(files.remove("GAMEDATA.TMP"), console::FatalError);
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  // A directory exists under its name but has no content to read, so it fails as well.
  EXPECT_THROW(files.read("DIR.DAT"), console::FatalError);
}

TEST(Files, AFailedReplaceLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempFolder folder;
  console::FileStore files(folder.path());
  files.replace("VORNAL1.SAV", "old\r\n");
  // The fault is asked with the name of the file to be replaced and answers with an errno value, 0
  // meaning that the write goes ahead. ENOSPC is what turns into "Disk full" below.
  files.setWriteFault([](std::string_view name) { return name == "VORNAL1.SAV" ? ENOSPC : 0; });
  try {
    files.replace("VORNAL1.SAV", "new\r\n");
    FAIL() << "no error";
  } catch (const console::FatalError& error) {
    EXPECT_STREQ(error.what(), "Disk full: VORNAL1.SAV");
  }
  EXPECT_EQ(folder.read("VORNAL1.SAV"), "old\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  // The one entry is the old file, so the failed write has cleared its temporary file away.
  EXPECT_EQ(entries, 1);
}

// Neither the constructor nor replace creates the folder; the error comes with the first write.
TEST(Files, ReplacingIntoAMissingFolderFails) {
  TempFolder folder;
  const console::FileStore files(folder.path() / "gone");
  EXPECT_THROW(files.replace("OPTIONS.DAT", "x"), console::FatalError);
}

TEST(Files, AFileLargerThanAnyOfTheGameIsRefused) {
  TempFolder folder;
  // One byte over the limit, the smallest size that must be refused.
  folder.write("HUGE.DAT", std::string(console::FileStore::kMaxFileSize + 1, 'x'));
  const console::FileStore files(folder.path());
  try {
    files.read("HUGE.DAT");
    FAIL() << "no error";
  } catch (const console::FatalError& error) {
    EXPECT_EQ(error.reason, "File too large");
  }
}

// readFront is not bound by the limit that read keeps: it gives the first bytes asked for, or the
// whole file where that is shorter. The counts stand on both sides of a size: for the three bytes
// of "abc", 2 gives "ab" while 3 and 100 give "abc".
TEST(Files, TheFrontOfAFileIsReadWhateverItsSize) {
  TempFolder folder;
  const std::string large(console::FileStore::kMaxFileSize + 20000, 'x');
  folder.write("LARGE.DAT", large);
  folder.write("SMALL.DAT", "abc");
  const console::FileStore files(folder.path());
  EXPECT_EQ(files.readFront("LARGE.DAT", 5), "xxxxx");
  EXPECT_EQ(files.readFront("LARGE.DAT", large.size() + 1), large);
  EXPECT_EQ(files.readFront("SMALL.DAT", 2), "ab");
  EXPECT_EQ(files.readFront("SMALL.DAT", 3), "abc");
  EXPECT_EQ(files.readFront("SMALL.DAT", 100), "abc");
  // A short file is no error, but a missing one is.
  EXPECT_THROW(files.readFront("MISSING.DAT", 100), console::FatalError);
}

TEST(Files, ABatchStopsAtItsFirstFailureWithTheFilesBeforeItReplaced) {
  struct Case {
    const char* failing;
    const char* reason;
    const char* a;
    const char* b;
    const char* c;
  };
  const Case cases[] = {
      {"", "", "new a", "new b", "new c"},
      {"A.DAT", "Disk full: A.DAT", "old a", "old b", "old c"},
      {"B.DAT", "Disk full: B.DAT", "new a", "old b", "old c"},
      {"C.DAT", "Disk full: C.DAT", "new a", "new b", "old c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    TempFolder folder;
    console::FileStore files(folder.path());
    folder.write("A.DAT", "old a");
    folder.write("B.DAT", "old b");
    folder.write("C.DAT", "old c");
    const std::string failing = c.failing;
    files.setWriteFault([failing](std::string_view name) { return name == failing ? ENOSPC : 0; });
    // Stays empty when the batch throws nothing, which is what the row without a failure expects.
    std::string reason;
    try {
      files.replace({{"A.DAT", "new a"}, {"B.DAT", "new b"}, {"C.DAT", "new c"}});
    } catch (const console::FatalError& error) {
      reason = error.what();
    }
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(folder.read("A.DAT"), c.a);
    EXPECT_EQ(folder.read("B.DAT"), c.b);
    EXPECT_EQ(folder.read("C.DAT"), c.c);
    // The count is three in each row, since a replaced file takes the place of the old one under
    // the same name.
    EXPECT_EQ(entries(folder), 3u) << "a temporary file was left";
  }
}

TEST(Files, ASecondNameSharesTheFileAndOutlivesTheFirst) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  // The third member names a file whose content this one shares. The order matters: CHARACTR.BAK
  // has to be in place before CHARACTR.KEP can become a second name of it.
  files.replace({{"CHARACTR.BAK", "hero\r\n"}, {"CHARACTR.KEP", "hero\r\n", "CHARACTR.BAK"}});
  EXPECT_EQ(folder.read("CHARACTR.KEP"), "hero\r\n");
  EXPECT_EQ(fileOf(folder, "CHARACTR.KEP"), fileOf(folder, "CHARACTR.BAK")) << "a copy, not a second name";
  // Given again, it is already so: the same file stays.
  const ino_t kept = fileOf(folder, "CHARACTR.KEP");
  files.replace({{"CHARACTR.KEP", "hero\r\n", "CHARACTR.BAK"}});
  EXPECT_EQ(fileOf(folder, "CHARACTR.KEP"), kept);
  // A new CHARACTR.BAK is a new file; the second name keeps the old one.
  files.replace("CHARACTR.BAK", "hero, later\r\n");
  EXPECT_EQ(folder.read("CHARACTR.KEP"), "hero\r\n");
  // Removing one name leaves the file itself alive as long as another name refers to it.
  files.remove("CHARACTR.BAK");
  EXPECT_EQ(folder.read("CHARACTR.KEP"), "hero\r\n");
  EXPECT_EQ(entries(folder), 1u);
}

// Sharing is an economy, not a condition: without the other file the content is written out in
// full, and the missing name is not created.
TEST(Files, ASecondNameOfAFileThatIsNotThereIsWrittenAsACopy) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  files.replace({{"CHARACTR.KEP", "hero\r\n", "CHARACTR.BAK"}});
  EXPECT_EQ(folder.read("CHARACTR.KEP"), "hero\r\n");
  EXPECT_FALSE(folder.has("CHARACTR.BAK"));
  EXPECT_EQ(entries(folder), 1u);
}

// A writer killed half way leaves its temporary file behind; a later
// process that gets the same number finds it in the way of its own.
TEST(Files, ALeftoverTemporaryOfTheSameProcessNumberIsReplaced) {
  const struct {
    const char* name;
    console::FileStore::Replacement file;
    bool secondName;
  } cases[] = {
      {"a written file", {"OPTIONS.DAT", "\"QUIT\"\r\n"}, false},
      {"a second name", {"CHARACTR.KEP", "hero\r\n", "CHARACTR.BAK"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("CHARACTR.BAK", "hero\r\n");
    // The name a temporary file of this very process gets: a dot, the target's name, the process
    // number and ".tmp". Using our own number makes the collision certain.
    const std::string leftover = "." + std::string(c.file.name) + "." + std::to_string(::getpid()) + ".tmp";
    folder.write(leftover, "half written");
    const console::FileStore files(folder.path());
    files.replace({c.file});
    EXPECT_EQ(folder.read(c.file.name), c.file.content);
    EXPECT_FALSE(folder.has(leftover));
    if (c.secondName) {
      EXPECT_EQ(fileOf(folder, std::string(c.file.name).c_str()), fileOf(folder, "CHARACTR.BAK"));
    }
    // CHARACTR.BAK and the target; the leftover was used up or removed on the way.
    EXPECT_EQ(entries(folder), 2u);
  }
}

// The comparison is byte for byte, so "one\n" does not match "one\r\n". A missing file or a
// directory gives false instead of throwing, and is not taken for an empty file.
TEST(Files, HoldsOnlyExactlyTheContent) {
  TempFolder folder;
  folder.write("A.DAT", "one\r\n");
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  const console::FileStore files(folder.path());
  const struct {
    const char* name;
    const char* content;
    bool holds;
  } cases[] = {
      {"A.DAT", "one\r\n", true}, {"A.DAT", "one\n", false}, {"A.DAT", "", false},
      {"B.DAT", "", false},        {"DIR.DAT", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files.holds(c.name, c.content), c.holds) << c.name << " " << c.content;
}

}  // namespace
