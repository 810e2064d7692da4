// zuvav --scores on folders that hold a hall of fame, none, or cannot be
// read: the table and status 0, or an error naming the folder and status 1.
#include "zuvav/scores_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/as_plain_user.h"
#include "tests/support/temp_folder.h"
#include "zuvav/hall_of_fame.h"
#include "zuvav/pending_records.h"

namespace {

using testing_support::TempFolder;

// Calls zuvav::printScores on folders in various states and compares its status, its output and
// its error text. Both streams are temporary files, read back through contentOf(), which also
// closes them, so each can be read only once and only after printScores has returned. Most cases
// go through printScoresOf(); the one about permissions calls printScores inside asPlainUser,
// since root would not be refused.
std::string contentOf(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

struct Printed {
  int status;
  std::string out;
  std::string errors;
};

// The folder is passed twice, as the path to read and as the text by which the error names it.
Printed printScoresOf(const std::filesystem::path& folder) {
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  const int status = zuvav::printScores(folder, folder.string(), out, errors);
  return {status, contentOf(out), contentOf(errors)};
}

TEST(ScoresCommand, PrintsTheHallOfAFolderEvenAnEmptyOne) {
  const TempFolder folder;
  Printed printed = printScoresOf(folder.path());
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, "No character has entered the hall of fame yet.\n");
  EXPECT_EQ(printed.errors, "");

  // The second line is no record: it is counted as damaged, but the good record is still printed
  // and the status stays 0.
  folder.write(zuvav::kScoresFile, zuvav::recordLine({"WREN", "SORCERER", 3, 900, 50, "2026-12-24", "KILLED", "NOVICE"}) + "junk\r\n");
  printed = printScoresOf(folder.path());
  EXPECT_EQ(printed.status, 0);
  EXPECT_NE(printed.out.find("WREN"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("1 damaged line(s)"), std::string::npos) << printed.out;
  EXPECT_EQ(printed.errors, "");
}

TEST(ScoresCommand, CountsTheRecordsThatWaitForTheHall) {
  const TempFolder folder;
  const console::FileStore files(folder.path());
  // The record is kept but never landed, so the hall itself is still empty and the command only
  // reports the one that waits.
  zuvav::keepPending(files, {"WREN", "SORCERER", 3, 900, 50, "2026-12-24", "KILLED", "NOVICE"});
  const Printed printed = printScoresOf(folder.path());
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, "No character has entered the hall of fame yet.\n"
                         "1 record waits in SCORES.NEW for the hall of fame; the next start adds it.\n");
}

TEST(ScoresCommand, AFolderOrAHallThatCannotBeReadIsAnErrorNamingIt) {
  struct Case {
    const char* what;
    std::function<std::filesystem::path(const TempFolder&)> arrange;  // the folder to print
    std::string reason;
  };
  const Case cases[] = {
      {"a folder that does not exist", [](const TempFolder& t) { return t.path() / "missing"; }, "no such folder"},
      {"a file in place of the folder",
       [](const TempFolder& t) {
         t.write("file", "not a folder");
         return t.path() / "file";
       },
       "not a folder"},
      {"a folder inside a file", [](const TempFolder& t) {
         // The path goes through a plain file, so the folder cannot even be looked up; this is
         // told as "not a folder", not as "no such folder".
         t.write("file", "not a folder");
         return t.path() / "file" / "game";
       },
       "not a folder"},
      {"SCORES.DAT is a folder",
       [](const TempFolder& t) {
         std::filesystem::create_directory(t.path() / "SCORES.DAT");
         return t.path();
       },
       "Not a file: SCORES.DAT"},
      {"SCORES.DAT is a named pipe",
       [](const TempFolder& t) {
         ::mkfifo((t.path() / "SCORES.DAT").c_str(), 0600);
         // Nothing writes to the pipe, so an ordinary open for reading would wait for ever instead
         // of giving an error.
         return t.path();
       },
       "Not a file: SCORES.DAT"},
      {"SCORES.DAT is a link",
       [](const TempFolder& t) {
         // The link leads to a valid record, so following it would print SECRET with status 0 and
         // fail the checks on the status and the output.
         t.write("elsewhere", zuvav::recordLine({"SECRET", "WARRIOR", 1, 0, 0, "2026-12-24", "KILLED", "NOVICE"}));
         std::filesystem::create_symlink(t.path() / "elsewhere", t.path() / "SCORES.DAT");
         return t.path();
       },
       "A link, not a file: SCORES.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder temp;
    const std::filesystem::path folder = c.arrange(temp);
    const Printed printed = printScoresOf(folder);
    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(printed.out, "");
    // The whole text is compared, so the folder must appear just as it was passed, followed by the
    // reason and nothing more.
    EXPECT_EQ(printed.errors, "zuvav: cannot read the hall of fame in " + folder.string() + ": " + c.reason + "\n");
  }
}

// As a plain user: with the folder open to the user the hall prints; shut
// to it, or open for reading but not for its files, it is an error.
TEST(ScoresCommand, AFolderThatMayNotBeReadIsAnErrorNamingIt) {
  using std::filesystem::perms;
  // The open folder comes first as a probe: if even that fails for the plain user, the skip leaves
  // the test before the other modes could fail for the wrong reason. With owner_read alone the
  // names can be listed, but no file inside can be opened, as that takes the execute permission on
  // the folder.
  for (const perms mode : {perms::owner_all, perms::none, perms::owner_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const TempFolder temp;
    const std::filesystem::path folder = temp.path() / "game";
    std::filesystem::create_directory(folder);
    testing_support::openToNobody(temp.path());
    std::filesystem::permissions(folder, mode);
    // Made outside the call because its text is checked afterwards; the table's stream is made and
    // closed inside, as only the status is needed from there.
    std::FILE* errors = std::tmpfile();
    const int status = testing_support::asPlainUser([&] {
      std::FILE* out = std::tmpfile();
      const int printed = zuvav::printScores(folder, folder.string(), out, errors);
      std::fclose(out);
      return printed;
    });
    // Given back before any check can leave the loop, so that the temporary folder can be cleared
    // away whatever the outcome.
    std::filesystem::permissions(folder, perms::owner_all);
    if (mode == perms::owner_all) {
      if (status != 0) GTEST_SKIP() << "a plain user cannot reach the temporary folder here";
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(contentOf(errors), "zuvav: cannot read the hall of fame in " + folder.string() + ": Permission denied\n");
  }
}

}  // namespace
