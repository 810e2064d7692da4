// Seeing what a game adds to its player's SCORES.DAT, without trusting it.
#include "fame_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace serve {
namespace {

TEST(FameWatchTest, SeesTheLinesAddedSinceItLastLooked) {
  testing_support::TempFolder folder;
  folder.write("SCORES.DAT", "\"A\",1\r\n");
  FameWatch watch(folder.path());
  EXPECT_TRUE(watch.newLines().empty()) << "what was there before the game is not new";
  // The launcher replaces the file whole, with the new line behind.
  folder.write("SCORES.DAT.tmp", "\"A\",1\r\n\"B\",2\r\n\"A\",1\r\n");
  std::filesystem::rename(folder.path() / "SCORES.DAT.tmp", folder.path() / "SCORES.DAT");
  EXPECT_EQ(watch.newLines(), (std::vector<std::string>{"\"A\",1", "\"B\",2"})) << "a second line like the first is new";
  EXPECT_TRUE(watch.newLines().empty()) << "the file as it was";
  // A full hall gives its lowest up for a new one: only the new one is new.
  folder.write("SCORES.DAT.tmp", "\"B\",2\r\n\"A\",1\r\n\"C\",3\r\n");
  std::filesystem::rename(folder.path() / "SCORES.DAT.tmp", folder.path() / "SCORES.DAT");
  EXPECT_EQ(watch.newLines(), (std::vector<std::string>{"\"C\",3"}));
}

TEST(FameWatchTest, ReadsNoLinkAndNoMoreThanItsBound) {
  testing_support::TempFolder folder;
  folder.write("elsewhere", "\"SECRET\",1\r\n");
  FameWatch watch(folder.path());
  std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / "SCORES.DAT");
  EXPECT_TRUE(watch.newLines().empty()) << "a link is not followed";
  std::filesystem::remove(folder.path() / "SCORES.DAT");
  folder.write("SCORES.DAT", std::string(kMaxScoresBytes + 100, 'x') + "\r\n\"LATE\",1\r\n");
  const std::vector<std::string> lines = watch.newLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kMaxScoresBytes) << "the file is read no further than its bound";
  EXPECT_EQ(linesOf("a\r\n\r\n   \nb"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace serve
