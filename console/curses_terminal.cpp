// The terminal front end. The modes it sets, once, in takeScreen:
//   cbreak   keys arrive one at a time, without waiting for Enter; Ctrl-C
//            and Ctrl-Z still raise their signals;
//   noecho   keys are not shown;
//   nonl     Enter arrives as 13 (carriage return), not translated to 10;
//   keypad   arrow and function keys arrive as one code, not as letters;
//   escdelay a lone Esc is taken as the Esc key after 25 ms, not 1000 ms;
//   curs_set the cursor is hidden while the game runs, shown again at the end.
#include "curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <langinfo.h>

namespace console {
namespace {

constexpr int kEscDelayMs = 25;

// The game's colour numbers are the standard text colours (1 blue, 4 red, ...),
// whose order differs from the ANSI order curses uses.
constexpr std::array<short, 8> kAnsiOfText = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The double-line frame in a terminal that cannot show Unicode.
chtype asciiFallback(char32_t ch) {
  switch (ch) {
    case U'\u2550': return ACS_HLINE;
    case U'\u2551': return ACS_VLINE;
    case U'\u2554': return ACS_ULCORNER;
    case U'\u2557': return ACS_URCORNER;
    case U'\u255A': return ACS_LLCORNER;
    case U'\u255D': return ACS_LRCORNER;
    case U'\u2560': return ACS_LTEE;
    case U'\u2563': return ACS_RTEE;
    case U'\u2566': return ACS_TTEE;
    case U'\u2569': return ACS_BTEE;
    case U'\u256C': return ACS_PLUS;
    default: return ch < 0x7F ? static_cast<chtype>(ch) : '?';
  }
}

}  // namespace

void CursesTerminal::writePlain(std::string_view utf8, bool lineEnd) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  if (lineEnd) std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CursesTerminal::takeScreen() {
  if (active_) return;
  if (initialized_) {
    // Back after another program had the terminal (the launcher runs the
    // game's programs in turn): the modes come back with the first refresh.
    reset_prog_mode();
    savedCursor_ = curs_set(0);
    clearok(stdscr, TRUE);
    active_ = true;
    shownValid_ = false;
    return;
  }
  initialized_ = true;
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  set_escdelay(kEscDelayMs);
  initscr();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  savedCursor_ = curs_set(0);
  if (has_colors()) {
    start_color();
    brightColors_ = COLORS >= 16;
    for (short color = 0; color < 16; ++color) {
      const short base = kAnsiOfText[color % 8];
      const short foreground = (color >= 8 && brightColors_) ? static_cast<short>(base + 8) : base;
      init_pair(static_cast<short>(color + 1), foreground, COLOR_BLACK);
    }
  }
  active_ = true;
  shownValid_ = false;
}

void CursesTerminal::repaint(const Screen& screen) {
  shownValid_ = false;
  clearok(stdscr, TRUE);
  present(screen);
}

void CursesTerminal::present(const Screen& screen) {
  if (!active_) return;
  const int rows = std::min(screen.rows(), LINES);
  const int columns = std::min(Screen::kColumns, COLS);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.at(row, column);
      Cell& shown = shown_[(row - 1) * Screen::kColumns + (column - 1)];
      if (shownValid_ && shown == cell) continue;
      shown = cell;
      const int color = cell.color & 0x0F;
      attr_t attributes = has_colors() ? COLOR_PAIR(color + 1) : A_NORMAL;
      if (color >= 8 && !brightColors_) attributes |= A_BOLD;
      // Only a bottom-right write would scroll; curses handles that cell itself.
      if (utf8_ || cell.ch < 0x7F) {
        wchar_t text[2] = {static_cast<wchar_t>(cell.ch < 0x20 ? U'?' : cell.ch), L'\0'};
        cchar_t wide;
        setcchar(&wide, text, attributes, static_cast<short>(has_colors() ? color + 1 : 0), nullptr);
        mvadd_wch(row - 1, column - 1, &wide);
      } else {
        mvaddch(row - 1, column - 1, asciiFallback(cell.ch) | attributes);
      }
    }
  }
  shownValid_ = true;
  refresh();
}

int CursesTerminal::readKey(const Screen& screen) {
  for (;;) {
    wint_t key = 0;
    const int result = get_wch(&key);
    if (result == ERR) {
      if (errno == EINTR) continue;
      throw InputClosed("the terminal's input ended");
    }
    if (result == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        repaint(screen);
        continue;
      }
      if (key == KEY_ENTER) return 13;
      return 0;  // arrows, function keys: no character
    }
    if (key < 0x80) return static_cast<int>(key);
    return 0;  // a character outside the game's keys
  }
}

float CursesTerminal::secondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + static_cast<double>(hundredths) / 100.0);
}

void CursesTerminal::releaseScreen() {
  if (!active_) return;
  active_ = false;
  if (savedCursor_ != ERR) curs_set(savedCursor_);
  endwin();
}

}  // namespace console
