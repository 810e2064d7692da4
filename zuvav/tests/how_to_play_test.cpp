// HOW TO PLAY: its spells against the game's own spell pages, its pages and
// their keys, and docs/how-to-play.md, which must hold the same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

#include "combat/classes.h"
#include "combat/spells.h"
#include "console/console.h"
#include "console/headless.h"
#include "tests/support/screen_text.h"
#include "zuvav/how_to_play.h"
#include "zuvav/screens.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of the section whose heading begins with `heading`.
Lines section(const std::string& heading) {
  Lines out;
  bool inside = false;
  for (const std::string& line : zuvav::howToPlayLines()) {
    if (line.front() != ' ') inside = line.starts_with(heading);
    if (inside) out.push_back(line);
  }
  return out;
}

// Name and cost of each spell line as the game's own pages show them
// ("1) LAVA      - 8000 SP"), read from the real spell casting.
std::map<std::string, int> spellsShownByTheGame(std::string_view code, bool fullStrength, std::string_view keys) {
  console::Headless keyboard(keys);
  console::Console screen(keyboard);
  const console::FileStore files;
  combat::Game game(screen, files);
  const combat::CharacterClass& caster = *combat::findClass(code);
  game.character.classCode = std::string(code);
  game.character.maxHp = 100;
  game.character.hp = fullStrength ? 100 : 50;
  game.character.maxSp = game.character.sp = 1000;
  std::map<std::string, int> shown;
  const std::regex line(R"(([1-3])\) (\w+) +- *(\d+) SP)");
  keyboard.onKeyWait([&](const console::Screen& s) {
    for (int row = 18; row <= 21; ++row) {
      std::smatch m;
      const std::string text = s.text(row, 47, 74);
      if (std::regex_search(text, m, line)) shown[m[2]] = std::stoi(m[3]);
    }
  });
  combat::castSpell(game);
  EXPECT_FALSE(shown.empty()) << caster.name;
  return shown;
}

// Name and cost of each spell line of the help's section for the class.
std::map<std::string, int> spellsInTheHelp(std::string_view className) {
  std::map<std::string, int> listed;
  const std::regex line(R"(([1-3])\) (\w+) +(\d+) SP  )");
  for (const std::string& text : section("SPELLS OF THE " + std::string(className))) {
    std::smatch m;
    if (std::regex_search(text, m, line)) listed[m[2]] = std::stoi(m[3]);
  }
  return listed;
}

TEST(HowToPlay, ListsEverySpellAtThePriceTheGamesOwnPagesShow) {
  // Sorcerer: page 1, M, page 2, Esc. Necromancer: pages 1 and 2 when hurt,
  // the death page at full strength.
  std::map<std::string, int> sorcerer = spellsShownByTheGame("2", false, "M\x1b");
  std::map<std::string, int> necromancer = spellsShownByTheGame("3", false, "M\x1b");
  for (const auto& [name, cost] : spellsShownByTheGame("3", true, "\x1b")) necromancer[name] = cost;
  EXPECT_EQ(sorcerer.size(), 6u);
  EXPECT_EQ(necromancer.size(), 8u);
  EXPECT_EQ(spellsInTheHelp("SORCERER"), sorcerer);
  EXPECT_EQ(spellsInTheHelp("NECROMANCER"), necromancer);
}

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
