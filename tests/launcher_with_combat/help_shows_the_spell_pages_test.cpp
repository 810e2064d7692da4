// HOW TO PLAY against combat: the help lists every spell at the price that
// combat's own spell pages show, read from the real spell casting.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "combat/game_state.h"
#include "combat/spells.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "game/classes.h"
#include "zuvav/how_to_play.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of the help's section whose heading begins with `heading`.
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
  const game::CharacterClass& caster = *game::findClass(code);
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


}  // namespace
