// Loading the curses library and taking its functions and variables.
#include "curses_library.h"

#include <dlfcn.h>

#include <string>

namespace console {
namespace {

// A symbol of the library (or of the terminfo library it depends on, where
// curses keeps a few of its functions and its screen variables).
template <typename T>
void take(void* library, const char* name, T& into) {
  void* const symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    throw CursesLibraryMissing(std::string("The curses library ") + kCursesLibraryName + " lacks " + name);
  }
  into = reinterpret_cast<T>(symbol);
}

CursesLibrary load() {
  // Every symbol bound now: a library that lacks one fails here, not in the middle of a drawing.
  void* const library = ::dlopen(kCursesLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* const why = ::dlerror();
    throw CursesLibraryMissing(std::string("The curses library ") + kCursesLibraryName + " cannot be loaded" +
                               (why != nullptr ? std::string(": ") + why : std::string()));
  }
  CursesLibrary curses{};
  take(library, "newterm", curses.newterm);
  take(library, "endwin", curses.endwin);
  take(library, "cbreak", curses.cbreak);
  take(library, "noecho", curses.noecho);
  take(library, "nonl", curses.nonl);
  take(library, "intrflush", curses.intrflush);
  take(library, "typeahead", curses.typeahead);
  take(library, "curs_set", curses.curs_set);
  take(library, "leaveok", curses.leaveok);
  take(library, "clearok", curses.clearok);
  take(library, "has_colors", curses.has_colors);
  take(library, "start_color", curses.start_color);
  take(library, "init_pair", curses.init_pair);
  take(library, "resizeterm", curses.resizeterm);
  take(library, "werase", curses.werase);
  take(library, "wrefresh", curses.wrefresh);
  take(library, "wmove", curses.wmove);
  take(library, "waddnstr", curses.waddnstr);
  take(library, "waddch", curses.waddch);
  take(library, "wadd_wch", curses.wadd_wch);
  take(library, "setcchar", curses.setcchar);
  take(library, "stdscr", curses.standardScreen);
  take(library, "curscr", curses.currentScreen);
  take(library, "LINES", curses.lineCount);
  take(library, "COLS", curses.columnCount);
  take(library, "COLORS", curses.colorCount);
  take(library, "acs_map", curses.acsMap);
  return curses;
}

}  // namespace

const CursesLibrary& cursesLibrary() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const CursesLibrary library = load();
  return library;
}

}  // namespace console
