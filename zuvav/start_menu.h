// The start menu, shown after the title every time: what the folder holds
// (the character, the saved game, the best of the hall of fame) and the
// choices, each with its key; and the questions asked before a living
// character is replaced or goes back to its own saved game.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "game/character.h"
#include "screens.h"

namespace zuvav {

enum class MenuChoice { Continue, Load, NewCharacter, HowToPlay, HallOfFame, Quit };

struct MenuView {
  std::vector<screens::Line> status;  // the character, notices, the saved game
  bool canContinue = false;           // a living character is there
  bool canLoad = false;               // a saved game is there
  std::vector<std::string> best;      // the hall of fame's table, header first
  std::string folder;
};

// Draws the menu and reads keys until one names an offered choice: Enter or
// C continues, L loads, N makes a new character, H or ? shows the help, F the
// hall of fame, Q or Esc quits.
MenuChoice chooseFromMenu(console::Console& console, const MenuView& view);

// Whether the player replaces `lost` by `replacement` (a new character, the
// saved game): Y replaces, N or Esc goes back.
bool confirmReplacing(console::Console& console, const game::Character& lost, const std::string& replacement);

// Whether the character in play goes back to its own saved game, as it was
// when saved: Y loads, N or Esc goes back.
bool confirmGoingBack(console::Console& console, const game::Character& now, const game::Character& saved);

// "ARWEN THE WARRIOR, LEVEL 2"
std::string whoIs(const game::Character& character);

}  // namespace zuvav
