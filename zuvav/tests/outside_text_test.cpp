// Text from outside the game in the launcher's messages: every message that
// quotes a path, an argument, an environment value, a file's content or
// what a program wrote shows its control characters as text, on the
// standard error and on the screen alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/terminal_check.h"
#include "console/text.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "launcher_fixture.h"
#include "zuvav/character_creation.h"
#include "zuvav/error_output.h"
#include "zuvav/folder_lock.h"
#include "zuvav/hall_of_fame.h"
#include "zuvav/options.h"

namespace {

using zuvav::errorLine;
using zuvav_testing::FakeRunner;
using zuvav_testing::LauncherFixture;

// Texts a hostile file, name or program could hold, each with what the
// terminal is to show instead.
struct Hostile {
  const char* what;
  std::string text;
  std::string shown;
};

const std::vector<Hostile>& hostileTexts() {
  static const std::vector<Hostile> texts = {
      {"ESC and a CSI sequence that clears the screen", "A\x1b[2JB", "A^[[2JB"},
      {"BEL", "A\x07" "B", "A^GB"},
      {"a lone C1 CSI byte", "A\x9b" "2JB", "A\\x9b2JB"},
      {"an OSC that sets the window's title", "A\x1b]0;owned\x07" "B", "A^[]0;owned^GB"},
      {"a C1 control in UTF-8", "A\xC2\x9B" "2JB", "A\\xc2\\x9b2JB"},
      {"broken UTF-8", "A\xE2\x95" "B\xFF", "A\\xe2\\x95B\\xff"},
  };
  return texts;
}

// What reaches the terminal holds no control character but line ends, and
// no byte that is not UTF-8: made visible, each line stays as it is.
void expectSafe(const std::string& written) {
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = std::min(written.find('\n', at), written.size());
    const std::string line = written.substr(at, end - at);
    EXPECT_EQ(console::visible(line), line) << "raw bytes reach the terminal: " << console::visible(line);
    at = end + 1;
  }
}

// As the launcher's screens and tables show it: ASCII only.
std::string onScreen(const Hostile& hostile) {
  std::string shown = hostile.shown;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return shown;
}

// The launcher's report at its end, after a run on the fixture.
std::string reportAfter(const std::function<void(LauncherFixture&)>& arrange, std::string_view keys) {
  LauncherFixture f;
  arrange(f);
  f.run(keys);
  return errorLine(f.ended.report);
}

// Each message of the standard error that quotes outside text, with the
// hostile text in the place it quotes.
struct Message {
  const char* what;
  std::function<std::string(const std::string& hostile)> written;
};

const std::vector<Message>& standardErrorMessages() {
  static const std::vector<Message> messages = {
      {"an option the launcher does not take",
       [](const std::string& h) { return errorLine(zuvav::parseOptions({"--" + h}).error); }},
      {"a terminal type that is not known",
       [](const std::string& h) { return errorLine(console::CheckedTerminal(h.c_str()).refusal().value_or("")); }},
      {"a game folder that cannot be used",
       [](const std::string& h) { return errorLine(zuvav::unusableFolderText("/games/" + h, "not a folder")); }},
      {"a game folder open in another terminal",
       [](const std::string& h) {
         const testing_support::TempFolder parent;
         const std::filesystem::path folder = parent.path() / h;
         std::filesystem::create_directory(folder);
         const zuvav::FolderLock held = zuvav::FolderLock::take(folder);
         return errorLine(zuvav::refusalText(zuvav::FolderLock::take(folder), folder));
       }},
      {"a game folder that cannot hold the lock",
       [](const std::string& h) {
         const testing_support::TempFolder parent;
         const std::filesystem::path folder = parent.path() / h;
         return errorLine(zuvav::refusalText(zuvav::FolderLock::take(folder), folder));
       }},
      {"what a failed title wrote",
       [](const std::string& h) {
         return reportAfter([&](LauncherFixture& f) { f.runner.titleResult = FakeRunner::ended(1, h); }, "\r");
       }},
      {"a next step in OPTIONS.DAT that is none",
       [](const std::string& h) {
         return reportAfter(
             [&](LauncherFixture& f) {
               f.placeCharacter(zuvav::newCharacter("ARWEN", *game::findClass("1")));
               f.runner.combatRuns.push_back(zuvav_testing::combatEnding(h));
             },
             "\r\r");
       }},
      {"a character file with a bad number",
       [](const std::string& h) {
         return reportAfter([&](LauncherFixture& f) { f.folder.write(game::kCharacterFile, "\"A\",\"B\"," + h); },
                            "\r\r");
       }},
  };
  return messages;
}

TEST(OutsideText, EveryMessageOfTheStandardErrorShowsItVisibly) {
  for (const Message& message : standardErrorMessages()) {
    for (const Hostile& hostile : hostileTexts()) {
      SCOPED_TRACE(std::string(message.what) + ", " + hostile.what);
      const std::string written = message.written(hostile.text);
      EXPECT_TRUE(written.starts_with("zuvav: ")) << written;
      EXPECT_TRUE(written.ends_with("\n")) << written;
      expectSafe(written);
      EXPECT_NE(written.find(hostile.shown), std::string::npos) << console::visible(written);
    }
  }
}

// zuvav --scores prints the table the screen shows.
TEST(OutsideText, TheHallOfFameAsPrintedShowsNamesVisibly) {
  for (const Hostile& hostile : hostileTexts()) {
    SCOPED_TRACE(hostile.what);
    zuvav::HallOfFame hall;
    hall.records.push_back({hostile.text, "WARRIOR", 1, 10, 5, "2026-12-24", "KILLED", "NOVICE"});
    const std::string report = zuvav::scoresReport(hall);
    expectSafe(report);
    EXPECT_NE(report.find(onScreen(hostile)), std::string::npos) << report;
  }
}

// On the screen the launcher shows ASCII: control characters as on the
// standard error, any other character beyond ASCII as '?'.
TEST(OutsideText, TheScreensShowItVisiblyToo) {
  for (const Hostile& hostile : hostileTexts()) {
    SCOPED_TRACE(hostile.what);
    LauncherFixture f;
    f.runner.titleResult = FakeRunner::ended(1, hostile.text);
    f.run("\r");
    EXPECT_TRUE(f.shows(onScreen(hostile))) << f.dump();
    for (int row = 1; row <= console::Screen::kMaxRows; ++row) {
      for (int column = 1; column <= console::Screen::kColumns; ++column) {
        const char32_t ch = f.console.screen().at(row, column).ch;
        ASSERT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << row << "," << column;
      }
    }
  }
}

}  // namespace
