// What the painter can make a terminal do, from its terminfo entry: move
// the cursor, change the colour, write, repeat and erase cells, clear, and
// how it wraps at the right margin. Every string is expanded once, when the
// terminal is taken; nothing here changes afterwards.
#pragma once

#include <string>

#include "color_strings.h"
#include "cursor_moves.h"
#include "numbered_string.h"
#include "terminal_strings.h"

namespace console {

struct TerminalAbilities {
  TerminalAbilities(const TerminalStrings& strings, bool showColors);

  CursorMoves moves;
  ColorStrings colors;
  NumberedString repeat;           // rep, behind the character it repeats; ASCII only
  NumberedString eraseCharacters;  // ech
  std::string eraseLine;           // el
  std::string clear;
  bool autoMargins = false;
  bool newlineGlitch = false;
  bool canErase = false;  // an erased cell shows the game's blank
  bool showColors = true;
};

}  // namespace console
