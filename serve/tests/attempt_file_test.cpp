// Sign-in attempts counted in a file across processes.
#include "attempt_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

namespace serve {
namespace {

// Checks that AttemptFile counts attempts per key within a sliding window, and that the counts
// live in the file and not in the object. Times are passed in as plain numbers, so the tests step
// through the 600 seconds without waiting. One take names an address and a name, each with its own
// limit, and needs room in both.
class AttemptFileTest : public testing::Test {
 protected:
  testing_support::TempFolder folder;
  std::filesystem::path file() const { return folder.path() / "attempts"; }
};

TEST_F(AttemptFileTest, EachKeyHasItsAttemptsInTheWindowWhicheverProcessCounts) {
  const long long start = 1'000'000;
  for (int i = 0; i < 3; ++i) {
    // A new reader each time, as each ssh sign-in is a process of its own.
    EXPECT_TRUE(AttemptFile(file(), std::chrono::seconds(600)).take("address a", 10, "name alice", 3, start + i));
  }
  AttemptFile attempts(file(), std::chrono::seconds(600));
  EXPECT_FALSE(attempts.take("address a", 10, "name alice", 3, start + 10)) << "the name has used its three";
  EXPECT_TRUE(attempts.take("address a", 10, "name bob", 3, start + 10)) << "another name from the same address";
  // The three attempts were at start, start + 1 and start + 2, so at 599 all still count. At 600
  // the first is out, which leaves two and room for one. The refused tries in between must not
  // have been counted, or this one would fail.
  EXPECT_FALSE(attempts.take("address b", 10, "name alice", 3, start + 599));
  EXPECT_TRUE(attempts.take("address b", 10, "name alice", 3, start + 600)) << "the first attempts left the window";
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AttemptFileTest, AnAddressRunsOutAcrossNames) {
  AttemptFile attempts(file(), std::chrono::seconds(600));
  // Each name is used once, far below its limit of 10, so the fifth refusal comes from the
  // address's 4.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(attempts.take("address a", 4, "name n" + std::to_string(i), 10, 5));
  EXPECT_FALSE(attempts.take("address a", 4, "name other", 10, 5));
}

TEST_F(AttemptFileTest, LinesThatDoNotReadAreDroppedAndAFullFileRefusesEveryone) {
  folder.write("attempts", "junk\n\t\n12x\tname alice\n-\tname alice\n" + std::string(100, '\xff') + "\n");
  AttemptFile attempts(file(), std::chrono::seconds(600));
  // With a limit of 1, this passes only if the two broken lines that mention "name alice" are not
  // counted. The file is then rewritten with the two new attempts alone.
  EXPECT_TRUE(attempts.take("address a", 1, "name alice", 1, 100));
  EXPECT_EQ(folder.read("attempts"), "100\taddress a\n100\tname alice\n");

  std::string full;
  // Every line has another name, so the refusal comes from the file's size and not from a key's
  // limit. At 700 the lines from 100 are exactly 600 seconds old and make room.
  for (std::size_t i = 0; i < AttemptFile::kMaxAttempts; ++i) full += "100\tname n" + std::to_string(i) + "\n";
  folder.write("attempts", full);
  EXPECT_FALSE(attempts.take("address z", 10, "name z", 10, 100));
  EXPECT_TRUE(attempts.take("address z", 10, "name z", 10, 700)) << "once the window has passed";
}

TEST_F(AttemptFileTest, AFileThatCannotBeOpenedRefuses) {
  // The parent folder does not exist, so the file cannot be created either; no count means no
  // sign-in.
  AttemptFile attempts(folder.path() / "missing-folder" / "attempts", std::chrono::seconds(600));
  EXPECT_FALSE(attempts.take("address a", 10, "name alice", 10, 1));
}

}  // namespace
}  // namespace serve
