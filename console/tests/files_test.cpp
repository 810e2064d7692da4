// Files: reading whole, atomic replacement and the failure messages.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "console/files.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

TEST(Files, ReadReplaceRemove) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  files.replace("A.DAT", "one\r\n");
  EXPECT_EQ(files.read("A.DAT"), "one\r\n");
  files.replace("A.DAT", "two\r\n");
  EXPECT_EQ(folder.read("A.DAT"), "two\r\n");
  EXPECT_TRUE(files.exists("A.DAT"));
  files.remove("A.DAT");
  EXPECT_FALSE(files.exists("A.DAT"));
  // Only the file itself is left: no temporary files.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Files, FailuresNameTheReasonAndTheFile) {
  TempFolder folder;
  const console::FileStore files(folder.path());
  try {
    files.read("CHARACTR.BAK");
    FAIL() << "no error";
  } catch (const console::FatalError& error) {
    EXPECT_STREQ(error.what(), "File not found: CHARACTR.BAK");
    EXPECT_EQ(error.reason, "File not found");
  }
  EXPECT_THROW(files.remove("GAMEDATA.TMP"), console::FatalError);
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  EXPECT_THROW(files.read("DIR.DAT"), console::FatalError);
}

TEST(Files, AFailedReplaceLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempFolder folder;
  console::FileStore files(folder.path());
  files.replace("VORNAL1.SAV", "old\r\n");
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
  EXPECT_EQ(entries, 1);
}

TEST(Files, ReplacingIntoAMissingFolderFails) {
  TempFolder folder;
  const console::FileStore files(folder.path() / "gone");
  EXPECT_THROW(files.replace("OPTIONS.DAT", "x"), console::FatalError);
}

TEST(Files, AFileLargerThanAnyOfTheGameIsRefused) {
  TempFolder folder;
  folder.write("HUGE.DAT", std::string(console::FileStore::kMaxFileSize + 1, 'x'));
  const console::FileStore files(folder.path());
  try {
    files.read("HUGE.DAT");
    FAIL() << "no error";
  } catch (const console::FatalError& error) {
    EXPECT_EQ(error.reason, "File too large");
  }
}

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
  EXPECT_THROW(files.readFront("MISSING.DAT", 100), console::FatalError);
}

}  // namespace
