// The character stats view: five pages of two lines in the message box,
// one key each, as a table of labels and the values behind them.
#include "stats_view.h"

#include <array>
#include <string_view>

#include "combat_screen.h"

namespace combat {
namespace {

using WriteValue = void (*)(Game&);

template <float Character::*field>
void number(Game& game) {
  game.console.writeNumber(game.character.*field);
}

void weaponName(Game& game) { game.console.writeText(game.character.weaponName); }

// The current value, the separator and the maximum, as on the panel.
template <float Character::*current, float Character::*maximum>
void points(Game& game) {
  game.console.writeNumber(game.character.*current);
  game.console.writeText(game.handOff.separatorText);
  game.console.writeNumber(game.character.*maximum);
}

struct StatLine {
  std::string_view label;
  WriteValue value;  // written directly behind the label
};

struct StatPage {
  StatLine first;   // row 18
  StatLine second;  // row 19
};

constexpr std::array<StatPage, 5> kPages = {{
    {{"WEAPON = ", weaponName}, {"WEAPON ATTACK =", number<&Character::weaponAttack>}},
    {{"HP = ", points<&Character::hp, &Character::maxHp>}, {"SP = ", points<&Character::sp, &Character::maxSp>}},
    {{"STRENGTH =", number<&Character::strength>}, {"INTELLIGENCE =", number<&Character::intelligence>}},
    {{"AGILITY =", number<&Character::agility>}, {"LUCK =", number<&Character::luck>}},
    {{"GOLD =", number<&Character::gold>}, {"MAX. ATTACK =", number<&Character::maxAttack>}},
}};

void writeLine(Game& game, int row, const StatLine& line) {
  writeMessage(game, row, line.label);
  line.value(game);
}

void showPage(Game& game, const StatPage& page) {
  clearMessageBox(game);
  game.console.setColor(console::color::kYellow);
  writeMessage(game, kMessageFirstRow, "    CHARACTER STATS");
  game.console.setColor(console::color::kLightRed);
  writeLine(game, 18, page.first);
  writeLine(game, 19, page.second);
  pressAnyKey(game, kMessageLastRow);
}

}  // namespace

Step viewStats(Game& game) {
  for (const StatPage& page : kPages) {
    showPage(game, page);
    if (game.anyKey == console::kEsc) break;  // the remaining pages are skipped
  }
  clearMessageBox(game);
  return Step::CommandLoop;
}

}  // namespace combat
