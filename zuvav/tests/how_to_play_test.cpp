// HOW TO PLAY: its pages and their keys, and docs/how-to-play.md, which must
// hold the same lines. Its spells against the game's own spell pages are
// tested with the real combat (tests/launcher_with_combat).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/screen_text.h"
#include "zuvav/how_to_play.h"
#include "zuvav/screens.h"

namespace {

using Lines = std::vector<std::string>;

TEST(HowToPlay, EveryLineFitsTheScreenAndEverySectionAPage) {
  for (const std::string& line : zuvav::howToPlayLines()) {
    EXPECT_LE(line.size(), static_cast<std::size_t>(zuvav::screens::kTextWidth)) << line;
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(zuvav::screens::printable(line), line);
    EXPECT_NE(line.back(), ' ') << line;
  }
  const auto pages = zuvav::howToPlayPages(17);
  std::size_t lines = 0;
  for (const Lines& page : pages) {
    EXPECT_LE(page.size(), 17u);
    EXPECT_NE(page.front().front(), ' ') << "a page begins with a heading: " << page.front();
    lines += page.size();
  }
  EXPECT_EQ(lines, zuvav::howToPlayLines().size());
}

TEST(HowToPlay, AnyKeyTurnsThePageAndEscGoesBack) {
  const std::size_t pageCount = zuvav::howToPlayPages(17).size();
  ASSERT_GE(pageCount, 3u);
  struct Case {
    const char* what;
    std::string keys;
    std::size_t pagesSeen;
  };
  const Case cases[] = {
      {"any key through every page", std::string(pageCount, ' '), pageCount},
      {"Esc on the first page", "\x1b", 1},
      {"Esc on the second page", "x\x1b", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console::Headless keys(c.keys);
    console::Console screen(keys);
    std::vector<std::string> footers;
    keys.onKeyWait([&](const console::Screen& s) { footers.push_back(testing_support::trimmedRow(s, 22)); });
    zuvav::showHowToPlay(screen);
    EXPECT_EQ(footers.size(), c.pagesSeen);
    EXPECT_NE(footers.front().find("PAGE 1 OF " + std::to_string(pageCount)), std::string::npos) << footers.front();
    EXPECT_EQ(keys.keysLeft(), 0u);
  }
}

// The fenced block under the document's "# How to play" heading, line by line.
Lines documentedHelp(const std::string& path) {
  std::ifstream document(path);
  EXPECT_TRUE(document) << path;
  Lines block;
  std::string line;
  bool underTheHeading = false;
  bool inBlock = false;
  while (std::getline(document, line)) {
    if (!inBlock && line.starts_with("# ")) underTheHeading = line == "# How to play";
    if (!underTheHeading) continue;
    if (line.starts_with("```")) {
      if (inBlock) return block;
      inBlock = true;
    } else if (inBlock) {
      block.push_back(line);
    }
  }
  ADD_FAILURE() << path << " has no closed ``` block under \"# How to play\"";
  return block;
}

// The document is the copy a player reads outside the game: it must be the
// help the game shows, line for line. After a change to the help or to one of
// the tables it is built from, the failure prints the text to put there.
TEST(HowToPlay, TheDocumentHoldsTheHelpTheGameShows) {
  const Lines shown = zuvav::howToPlayLines();
  const Lines documented = documentedHelp(HOW_TO_PLAY_DOC);
  if (documented == shown) return;
  const std::size_t common = std::min(shown.size(), documented.size());
  const auto differing = std::mismatch(shown.begin(), shown.begin() + common, documented.begin());
  if (differing.first != shown.begin() + common) {
    ADD_FAILURE() << "line " << differing.first - shown.begin() + 1 << " differs:\n  the game:     \"" << *differing.first
                  << "\"\n  the document: \"" << *differing.second << '"';
  } else {
    ADD_FAILURE() << "the game shows " << shown.size() << " lines, the document holds " << documented.size();
  }
  std::string help;
  for (const std::string& line : shown) help += line + "\n";
  ADD_FAILURE() << HOW_TO_PLAY_DOC << " must hold, between ``` lines under \"# How to play\":\n" << help;
}

}  // namespace
