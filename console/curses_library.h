// The curses library, loaded the first time the terminal session draws
// through it (terminal_session.h tells when and why). Only the curses
// functions and variables the session uses are taken from it; the
// terminfo functions (setupterm, tigetstr, ...) come from the terminfo
// library, linked as usual. Only the terminal session includes this
// header.
#pragma once

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <stdexcept>

namespace console {

// The library's soname, as a program linked against it would load it.
inline constexpr const char* kCursesLibraryName = "libncursesw.so.6";

// Thrown when the library cannot be loaded or lacks what the session
// uses; the message names the library and says why.
struct CursesLibraryMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the session calls, under curses' own names, and curses' variables
// as pointers into the library.
struct CursesLibrary {
  decltype(&::newterm) newterm;
  decltype(&::endwin) endwin;
  decltype(&::cbreak) cbreak;
  decltype(&::noecho) noecho;
  decltype(&::nonl) nonl;
  decltype(&::intrflush) intrflush;
  decltype(&::typeahead) typeahead;
  decltype(&::curs_set) curs_set;
  decltype(&::leaveok) leaveok;
  decltype(&::clearok) clearok;
  decltype(&::has_colors) has_colors;
  decltype(&::start_color) start_color;
  decltype(&::init_pair) init_pair;
  decltype(&::resizeterm) resizeterm;
  decltype(&::werase) werase;
  decltype(&::wrefresh) wrefresh;
  decltype(&::wmove) wmove;
  decltype(&::waddnstr) waddnstr;
  decltype(&::waddch) waddch;
  decltype(&::wadd_wch) wadd_wch;
  decltype(&::setcchar) setcchar;
  WINDOW** standardScreen;  // stdscr
  WINDOW** currentScreen;   // curscr
  int* lineCount;           // LINES
  int* columnCount;         // COLS
  int* colorCount;          // COLORS
  chtype* acsMap;           // acs_map: the line-drawing characters

  WINDOW* screen() const { return *standardScreen; }
  // At a place of the standard screen, as curses' mvaddnstr, mvaddch and
  // mvadd_wch (macros: a move, then the write).
  void addText(int row, int column, const char* text, int length) const {
    if (wmove(screen(), row, column) != ERR) waddnstr(screen(), text, length);
  }
  void addCharacter(int row, int column, chtype ch) const {
    if (wmove(screen(), row, column) != ERR) waddch(screen(), ch);
  }
  void addWide(int row, int column, const cchar_t* wide) const {
    if (wmove(screen(), row, column) != ERR) wadd_wch(screen(), wide);
  }
  // A line-drawing character by its letter, as curses' ACS_ names give it.
  chtype lineDrawing(char letter) const { return acsMap[static_cast<unsigned char>(letter)]; }
};

// The library, loaded at the first call and kept for the program's life.
// Throws CursesLibraryMissing where it cannot be loaded.
const CursesLibrary& cursesLibrary();

}  // namespace console
