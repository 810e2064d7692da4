// What the game knows of a terminal from its terminfo entry: the strings
// the painter sends and those that switch bracketed paste on and off. Read
// once when the terminal is taken (terminal_session.cpp); strings with
// parameters stay in terminfo's language (terminfo_format.h). An empty
// string: the terminal has none.
#pragma once

#include <string>

namespace console {

struct TerminalStrings {
  std::string cursorAddress;    // cup: row and column, counted from 0
  std::string foreground;       // setaf: a colour number; empty without colours
  std::string background;       // setab
  std::string bold;             // bold
  std::string normal;           // sgr0: every attribute off
  std::string underlineOff;     // rmul: underline off, which tells how the terminal ends one rendition
  std::string clear;            // clear: all blank, the cursor at the top left
  std::string home;             // home: to the top left
  std::string columnAddress;    // hpa: to a column of the row, from 0
  std::string rowAddress;       // vpa: to a row, the column kept, from 0
  std::string forward;          // cuf: right by a number of cells
  std::string forward1;         // cuf1: right by one
  std::string back;             // cub
  std::string back1;            // cub1 (a backspace)
  std::string up;               // cuu
  std::string up1;              // cuu1
  std::string down;             // cud
  std::string down1;            // cud1 (a line feed on most)
  std::string carriageReturn;   // cr: to the first column
  std::string eraseCharacters;  // ech: blanks a number of cells from the cursor, which stays
  std::string eraseLine;        // el: blanks the row from the cursor to its end
  std::string repeat;           // rep: a character and how often in all
  std::string pasteOn;          // BE: bracketed paste on (an extension; many entries lack it)
  std::string pasteOff;         // BD
  int colors = 0;               // colors: how many; 0 for a terminal without colours
  bool autoMargins = false;     // am: writing the last column wraps
  bool newlineGlitch = false;   // xenl: the wrap waits for the next character
  bool backColorErase = false;  // bce: erased cells take the background in force
  // Not from terminfo but from the terminal's modes: a line feed sent also
  // returns to the first column (onlcr), so it is no move down.
  bool lineFeedReturns = false;
};

// Bracketed paste makes the terminal mark a paste, which the key decoder
// then drops, so that a paste never reaches the game as keys.
struct PasteStrings {
  std::string on;
  std::string off;
};
// The entry's BE and BD where it has both. Many entries of terminals that
// do bracket pastes lack them (screen, linux, rxvt): where the cursor
// address is the ANSI one, the terminal speaks ECMA-48 and ignores a private
// mode it does not know, so xterm's mode 2004 is switched for it. A terminal
// of any other kind gets nothing.
PasteStrings bracketedPaste(const TerminalStrings& strings);

}  // namespace console
