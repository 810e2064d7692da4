// A game's recording on its player's shelf: written as it goes, bounded by
// room, count and size, and reached only by names of the shelf's pattern.
#include "recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "recording_shelf.h"
#include "tests/support/temp_folder.h"

namespace serve {
namespace {

using std::chrono::milliseconds;

// Covers a recording's life in two halves: Recording, which writes one game to a file event by
// event, and RecordingShelf, which names the files and removes old ones to make room. The shelf
// hands out a path and a number of bytes; the recording gets such a path and a limit and stops by
// itself when the limit is reached. contentOf() reads the file back while the recording is still
// open, which shows that nothing waits in a buffer.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// 2026-12-25 15:43:01 UTC.
constexpr std::int64_t kChristmas = 1798213381;

TEST(RecordingTest, EveryEventIsOnDiskAsSoonAsItIsRecorded) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "20261225-154301.cast";
  // Events are stamped with the seconds since this point, so any fixed start will do.
  const TimePoint start{};
  Recording recording(file, 80, 25, kChristmas, start, 1 << 20);
  EXPECT_EQ(contentOf(file), castHeader(80, 25, kChristmas));
  // The last two bytes begin a character and are held back. They appear with the third byte at 0.5
  // seconds, so a split character bears the time at which it became whole.
  recording.output("hello \xe2\x95", start + milliseconds(250));
  recording.output("\x94", start + milliseconds(500));
  recording.resize(100, 30, start + milliseconds(750));
  recording.output("\xe2", start + milliseconds(800));
  // The lone byte from 800 ms never became a character, so finishing writes it as U+FFFD with the
  // time of the end.
  recording.finish(start + milliseconds(1000));
  EXPECT_EQ(contentOf(file), castHeader(80, 25, kChristmas) +
                                 "[0.250000, \"o\", \"hello \"]\n"
                                 "[0.500000, \"o\", \"\xe2\x95\x94\"]\n"
                                 "[0.750000, \"r\", \"100x30\"]\n"
                                 "[1.000000, \"o\", \"\xef\xbf\xbd\"]\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THROW(Recording(file, 80, 25, kChristmas, start, 1 << 20), std::system_error) << "never over another";
}

TEST(RecordingTest, StopsWholeWhenItsRoomIsUsedUp) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "20261225-154301.cast";
  const std::size_t header = castHeader(80, 25, kChristmas).size();
  const std::size_t line = castOutput(0, "0123456789").size();
  // Room for two and a half lines: the third does not fit, and nothing is written from there on,
  // not even half of it.
  Recording recording(file, 80, 25, kChristmas, TimePoint{}, header + 2 * line + line / 2);
  for (int i = 0; i < 5; ++i) recording.output("0123456789", TimePoint{});
  EXPECT_TRUE(recording.full());
  EXPECT_EQ(contentOf(file).size(), header + 2 * line) << "only whole lines";
}

TEST(RecordingShelfTest, KnowsOnlyNamesOfItsPattern) {
  for (const char* good : {"20261225-154301.cast", "20261225-154301-2.cast", "20261225-154301-999.cast"}) {
    EXPECT_TRUE(isRecordingName(good)) << good;
  }
  // The number behind the time has one to three digits, so 999 is good and 1000 is not.
  for (const char* bad : {"", ".cast", "../20261225-154301.cast", "20261225-154301.cast/", "20261225_154301.cast",
                          "2026122-154301.cast", "20261225-154301-.cast", "20261225-154301-1000.cast",
                          "20261225-154301.txt", "20261225-154301.cast.cast", "x20261225-154301.cast"}) {
    EXPECT_FALSE(isRecordingName(bad)) << bad;
  }
}

TEST(RecordingShelfTest, RemovesTheOldestFirstToKeepWithinCountAndSize) {
  testing_support::TempFolder data;
  RecordingShelf shelf(data.path(), "Alda", {3, 1000});
  const auto make = [&](std::int64_t at, std::size_t bytes) {
    // makeRoom() only chooses the path and clears space. The file has to be written here, or the
    // next call would not count it.
    const RecordingShelf::Room room = shelf.makeRoom(at);
    std::ofstream(room.file) << std::string(bytes, 'x');
    return room;
  };
  EXPECT_EQ(make(kChristmas, 100).bytes, 1000u);
  EXPECT_EQ(make(kChristmas, 100).file.filename(), "20261225-154301-2.cast") << "two in one second";
  make(kChristmas + 60, 100);
  // A fourth: the count allows two besides it, so the oldest goes.
  const RecordingShelf::Room fourth = shelf.makeRoom(kChristmas + 120);
  // Two files of 100 bytes remain, and 1000 - 200 = 800.
  EXPECT_EQ(fourth.bytes, 800u);
  std::vector<std::string> names;
  for (const RecordingEntry& entry : shelf.list()) names.push_back(entry.file);
  // The plain name went and \"-2\" stayed, although \"-2\" sorts first as plain text, the hyphen
  // coming before the dot. The shelf must not order by bare names.
  EXPECT_EQ(names, (std::vector<std::string>{"20261225-154301-2.cast", "20261225-154401.cast"}));
  // A large one: the rest may take only half the size, so the older go.
  std::ofstream(fourth.file) << std::string(400, 'x');
  const RecordingShelf::Room fifth = shelf.makeRoom(kChristmas + 180);
  names.clear();
  for (const RecordingEntry& entry : shelf.list()) names.push_back(entry.file);
  EXPECT_EQ(names, (std::vector<std::string>{"20261225-154401.cast", "20261225-154501.cast"}));
  // The files held 100, 100 and 400 bytes. With the oldest gone 500 are in use, just half of the
  // 1000, and the other 500 are free.
  EXPECT_EQ(fifth.bytes, 500u);
  struct stat info {};
  ASSERT_EQ(::stat(shelf.folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RecordingShelfTest, FindsAndRemovesOnlyItsOwnFiles) {
  testing_support::TempFolder data;
  RecordingShelf shelf(data.path(), "Alda", {});
  const RecordingShelf::Room room = shelf.makeRoom(kChristmas);
  std::ofstream(room.file) << "{}";
  std::ofstream(shelf.folder() / "notes.txt") << "mine";
  // The link's name fits the pattern, so only a look at the kind of file can rule it out.
  std::filesystem::create_symlink(data.path() / "elsewhere", shelf.folder() / "20261225-000000.cast");
  EXPECT_TRUE(shelf.find("20261225-154301.cast"));
  EXPECT_FALSE(shelf.find("notes.txt"));
  EXPECT_FALSE(shelf.find("20261225-000000.cast")) << "a link is no recording";
  EXPECT_FALSE(shelf.remove("../Alda/notes.txt"));
  // Neither the note nor the link is counted.
  EXPECT_EQ(shelf.list().size(), 1u);
  EXPECT_TRUE(shelf.remove("20261225-154301.cast"));
  // Removing what is already gone reports false and does not throw.
  EXPECT_FALSE(shelf.remove("20261225-154301.cast"));
  EXPECT_TRUE(std::filesystem::exists(shelf.folder() / "notes.txt"));
}

}  // namespace
}  // namespace serve
