// HOW TO PLAY: its text against the game's own tables and screens, its
// pages, its keys, and docs/how-to-play.md, which must hold the same lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "combat/classes.h"
#include "combat/spells.h"
#include "console/console.h"
#include "console/headless.h"
#include "tests/support/screen_text.h"
#include "zuvav/how_to_play.h"
#include "zuvav/screens.h"
#include "zuvav/shop.h"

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

TEST(HowToPlay, SaysWhatEachSpellDoes) {
  EXPECT_EQ(section("SPELLS OF THE SORCERER"),
            (Lines{"SPELLS OF THE SORCERER (C, THEN THE SPELL'S DIGIT)",
                   "  PAGE 1     1) LAVA       8000 SP  TAKES 5000 HP PER LEVEL",
                   "             2) JOLT       7800 SP  TAKES 70000 HP",
                   "             3) SURGE      5500 SP  TAKES 45000 HP",
                   "  PAGE 2     1) CURSE      2500 SP  TAKES 24000 HP",
                   "             2) MANGLE     1000 SP  TAKES 17500 HP",
                   "             3) HEAL        500 SP  HEALS 750 HP PER INTELLIGENCE"}));
  const Lines necromancer = section("SPELLS OF THE NECROMANCER");
  ASSERT_GE(necromancer.size(), 9u);
  EXPECT_EQ(necromancer[3], "             3) JOLT       7500 SP  TAKES 64000 HP");
  EXPECT_EQ(necromancer[6], "             3) HEAL        850 SP  HEALS 1500 HP PER INTELLIGENCE");
  EXPECT_EQ(necromancer[7], "  DEATH PAGE 1) DEATH     80000 SP  KILLS THE ENEMY AT ONCE *");
  EXPECT_EQ(necromancer[8], "             2) MUTILATE  64000 SP  HALVES ITS HP; NO ANSWER *");
}

TEST(HowToPlay, TellsTheFightsKeysTheTownAndTheShopFromTheirTables) {
  const Lines fights = section("THE FIGHTS");
  const std::string fightText = [&] {
    std::string all;
    for (const std::string& line : fights) all += line + "\n";
    return all;
  }();
  for (const char* told : {"ENTER   AFTER \"NO BATTLE\", ONLY ENTER GOES ON", "Q, ESC  QUIT AT ONCE",
                           "T       ENTER THE TOWN: ONLY WHEN NO ENEMY IS PRESENT"}) {
    EXPECT_NE(fightText.find(told), std::string::npos) << told;
  }
  const Lines town = section("THE TOWN");
  EXPECT_NE(std::find(town.begin(), town.end(), "          600 FOR LEVEL 2, 2400 FOR 3, 5400 FOR 4. IT IS NOT SPENT."),
            town.end());
  const Lines shop = section("THE SHOP");
  ASSERT_EQ(shop.size(), 4 + zuvav::kShopWeapons.size());
  for (std::size_t i = 0; i < zuvav::kShopWeapons.size(); ++i) {
    const zuvav::ShopWeapon& weapon = zuvav::kShopWeapons[i];
    std::istringstream line(shop[4 + i].substr(22));
    float attack = 0;
    float price = 0;
    line >> attack >> price;
    EXPECT_EQ(shop[4 + i].substr(2, weapon.name.size()), weapon.name);
    EXPECT_EQ(attack, weapon.attack);
    EXPECT_EQ(price, weapon.price);
  }
  EXPECT_EQ(section("THE CLASSES").size(), 1 + 2 * combat::kCharacterClasses.size());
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

// docs/how-to-play.md holds the help's lines in a block of their own.
TEST(HowToPlay, IsTheSameTextAsTheDocument) {
  std::ifstream readme(HOW_TO_PLAY_DOC);
  ASSERT_TRUE(readme) << HOW_TO_PLAY_DOC;
  std::string line;
  bool inSection = false;
  bool inBlock = false;
  Lines block;
  while (std::getline(readme, line)) {
    if (line.starts_with("# ")) inSection = line == "# How to play";
    if (!inSection) continue;
    if (line == "```") {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (inBlock) block.push_back(line);
  }
  std::string expected;
  for (const std::string& help : zuvav::howToPlayLines()) expected += help + "\n";
  std::string found;
  for (const std::string& readmeLine : block) found += readmeLine + "\n";
  EXPECT_EQ(found, expected) << "docs/how-to-play.md must read, between ``` lines:\n" << expected;
}

}  // namespace
