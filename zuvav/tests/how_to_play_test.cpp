// HOW TO PLAY: its pages and their keys both ways, the rules of a fight as a
// page and as the screen before a first fight, and docs/how-to-play.md, which
// must hold the same lines. Its spells against the game's own spell pages are
// tested with the real combat (tests/launcher_with_combat).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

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

// Both ways through the pages, from each kind of page.
TEST(HowToPlay, KeysTurnThePagesBothWays) {
  using namespace console::move;
  constexpr std::size_t kCount = 5;
  constexpr std::size_t kLast = kCount - 1;
  struct Case {
    const char* what;
    int key;
    std::size_t page;
    std::optional<std::size_t> next;
  };
  const Case cases[] = {
      {"Down turns on", kDown, 1, 2},
      {"Page Down turns on", kPageDown, 0, 1},
      {"Space turns on", ' ', 2, 3},
      {"Enter turns on, as any other key", console::kEnter, 0, 1},
      {"Up goes back", kUp, 2, 1},
      {"Page Up goes back", kPageUp, kLast, kLast - 1},
      {"Up on the first page stays there", kUp, 0, 0},
      {"Home goes to the first page", kHome, 3, 0},
      {"End goes to the last page", kEnd, 0, kLast},
      {"End on the last page stays there", kEnd, kLast, kLast},
      {"Left and Right turn on, as any other key", 0, 1, 2},
      {"Down on the last page leaves", kDown, kLast, std::nullopt},
      {"Space on the last page leaves", ' ', kLast, std::nullopt},
      {"Esc leaves from the first page", console::kEsc, 0, std::nullopt},
      {"q leaves from a middle page", 'q', 2, std::nullopt},
      {"Q leaves too", 'Q', 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zuvav::pageAfter(c.key, c.page, kCount), c.next) << c.what;
  }
  EXPECT_EQ(zuvav::pageAfter(kDown, 0, 1), std::nullopt) << "a help of one page";
  EXPECT_EQ(zuvav::pageAfter(kUp, 0, 1), 0u);
}

// The page number and the keys that work there, on every page the moves lead to.
TEST(HowToPlay, ShowsWhichPageOfHowManyAndWhatTheKeysDoThere) {
  using namespace console::move;
  const std::size_t count = zuvav::howToPlayPages(17).size();
  ASSERT_GE(count, 3u);
  console::Headless keys;
  for (const int key : {kDown, kPageDown, kUp, kEnd, kHome, int{' '}, int{'q'}}) keys.pushKey(key);
  console::Console screen(keys);
  std::vector<std::string> footers;
  std::vector<std::string> firstLines;
  keys.onKeyWait([&](const console::Screen& s) {
    footers.push_back(testing_support::trimmedRow(s, 22));
    firstLines.push_back(testing_support::trimmedRow(s, 4));
  });
  zuvav::showHowToPlay(screen);
  EXPECT_EQ(keys.keysLeft(), 0u);
  const std::string n = std::to_string(count);
  const std::vector<std::string> expected = {
      "PAGE 1 OF " + n + ".  SPACE OR DOWN: ON.  ESC OR Q: LEAVE.",
      "PAGE 2 OF " + n + ".  SPACE OR DOWN: ON.  UP: BACK.  ESC OR Q: LEAVE.",
      "PAGE 3 OF " + n + ".  SPACE OR DOWN: ON.  UP: BACK.  ESC OR Q: LEAVE.",
      "PAGE 2 OF " + n + ".  SPACE OR DOWN: ON.  UP: BACK.  ESC OR Q: LEAVE.",
      "PAGE " + n + " OF " + n + ".  UP: BACK.  SPACE, ESC OR Q: LEAVE.",
      "PAGE 1 OF " + n + ".  SPACE OR DOWN: ON.  ESC OR Q: LEAVE.",
      "PAGE 2 OF " + n + ".  SPACE OR DOWN: ON.  UP: BACK.  ESC OR Q: LEAVE.",
  };
  ASSERT_EQ(footers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(footers[i].find(expected[i]), std::string::npos) << i << ": " << footers[i];
    EXPECT_LE(expected[i].size(), static_cast<std::size_t>(zuvav::screens::kTextWidth));
  }
  EXPECT_EQ(firstLines[1], firstLines[3]) << "back on page 2, page 2 is shown again";
  EXPECT_EQ(firstLines[0], firstLines[5]);
}

// The rules of a fight: a page of their own in the help, and the same lines
// on the screen a new character sees once before its first fight.
TEST(HowToPlay, TheRulesOfAFightArePageAndScreenAlike) {
  const Lines& rules = zuvav::fightRuleLines();
  ASSERT_FALSE(rules.empty());
  EXPECT_EQ(rules.front(), zuvav::kFightRulesHeading);
  const auto pages = zuvav::howToPlayPages(17);
  const auto page = std::find(pages.begin(), pages.end(), rules);
  ASSERT_NE(page, pages.end()) << "the rules fill a page of the help alone";
  const Lines all = zuvav::howToPlayLines();
  EXPECT_EQ(std::count(all.begin(), all.end(), rules.front()), 1) << "one section of that name";

  for (const std::string key : {" ", "", "q", "?"}) {
    SCOPED_TRACE("key " + key);
    console::Headless keys(key);
    console::Console screen(keys);
    std::string shown;
    keys.onKeyWait([&](const console::Screen& s) { shown = testing_support::dump(s); });
    zuvav::showFightRules(screen);
    EXPECT_EQ(keys.keysLeft(), 0u) << "any key goes on, and only one";
    for (const std::string& line : rules) EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    EXPECT_NE(shown.find("PRESS ANY KEY"), std::string::npos);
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
