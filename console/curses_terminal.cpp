// The terminal front end. The modes it sets, once, in takeScreen:
//   cbreak     keys arrive one at a time, without waiting for Enter; Ctrl-C
//              and Ctrl-Z still raise their signals, which the game catches
//              (signals.h);
//   noecho     keys are not shown;
//   nonl       Enter arrives as 13 (carriage return), not translated to 10;
//   typeahead  off: curses never looks at the input, so a burst of keys
//              typed ahead cannot cut a frame short;
//   curs_set   the cursor is hidden while the game runs, shown again at the end.
//   leaveok    curses leaves the (hidden) cursor where its last write put it
//              instead of moving it back after every update.
// Keypad mode stays off: the keys are read as raw bytes from the standard
// input and decoded by the game's own decoder (key_decoder.h), which also
// takes a lone Esc as the Esc key after 25 ms.
//
// Output: curses keeps the terminal's modes and clears the screen for a full
// repaint; the cells themselves go out through the game's own painter, which
// sends only the cells that differ from what the terminal shows, in one
// write, moving the cursor only where the next changed cell is not the next
// one along and sending a colour only when it changes. (Curses resends the
// black background with every colour and resets the colours after every
// update, which doubles the bytes of a small change.) A terminal without
// UTF-8 or cursor addressing is drawn through curses, which knows its
// line-drawing characters.
#include "curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "signals.h"
#include "text.h"

namespace console {
namespace {

// The game's colour numbers are the standard text colours (1 blue, 4 red, ...),
// whose order differs from the ANSI order curses uses.
constexpr std::array<short, 8> kAnsiOfText = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Shown instead of the game while the terminal is too small for it.
constexpr std::array<std::string_view, 2> kTooSmallNotice = {"WINDOW TOO SMALL", "80 X 23 NEEDED"};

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

// A terminfo string, or null when the terminal has none.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Terminfo strings may ask for padding ("$<50>"), a delay for terminals of
// long ago that no terminal of today needs; it is left out. Writes at most
// `room` bytes and returns how many.
std::size_t withoutPadding(const char* text, char* out, std::size_t room) {
  std::size_t length = 0;
  for (const char* p = text; *p != '\0' && length < room; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out[length++] = *p;
  }
  return length;
}

std::string withoutPadding(const char* text) {
  if (text == nullptr) return {};
  char buffer[256];
  return std::string(buffer, withoutPadding(text, buffer, sizeof buffer));
}

// The terminal colour of one of the game's colours.
int terminalColor(int color, bool brightColors) {
  const int base = kAnsiOfText[color % 8];
  return (color >= 8 && brightColors) ? base + 8 : base;
}

// The cursor address of xterm and the ANSI terminals. Most of a full frame's
// jumps go through it, and formatting it here costs a tenth of tiparm.
constexpr std::string_view kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";

// "ESC [ row ; column H" into the buffer; returns its length.
std::size_t ansiCursorAddress(char* out, int row, int column) {
  std::size_t length = 0;
  const auto number = [&](int n) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) out[length++] = digits[--count];
  };
  out[length++] = '\x1b';
  out[length++] = '[';
  number(row);
  out[length++] = ';';
  number(column);
  out[length++] = 'H';
  return length;
}

// A blank shows only the background, which is always black.
bool looksSame(const Cell& a, const Cell& b) { return a.ch == b.ch && (a.ch == U' ' || a.color == b.color); }

void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; the key read will tell
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

CursesTerminal::CursesTerminal() : input_(STDIN_FILENO) {}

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
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // newterm, unlike initscr, reports an unknown terminal instead of ending the program.
  if (newterm(nullptr, stdout, stdin) == nullptr) throw std::runtime_error("the terminal type is unknown");
  initialized_ = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);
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
  leaveok(stdscr, TRUE);
  strings_.cursorAddress = capability("cup");
  strings_.ansiCursorAddress = strings_.cursorAddress != nullptr && strings_.cursorAddress == kAnsiCursorAddress;
  const char* foreground = capability("setaf");
  const char* background = capability("setab");
  if (has_colors() && foreground != nullptr && background != nullptr) {
    for (int color = 0; color < 16; ++color) {
      strings_.colors[color] = withoutPadding(tiparm(foreground, terminalColor(color, brightColors_)));
    }
    strings_.black = withoutPadding(tiparm(background, COLOR_BLACK));
  }
  strings_.bold = withoutPadding(capability("bold"));
  strings_.normal = withoutPadding(capability("sgr0"));
  strings_.clear = withoutPadding(capability("clear"));
  // Without the newline glitch a write into the last cell scrolls the screen.
  strings_.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  painter_ = utf8_ && strings_.cursorAddress != nullptr && !strings_.normal.empty() &&
             (!has_colors() || !strings_.black.empty());
  out_.reserve(16384);  // a full frame, so that no update takes memory
  active_ = true;
  shownValid_ = false;
}

bool CursesTerminal::tooSmall() const { return LINES < kNeededRows || COLS < kNeededColumns; }

void CursesTerminal::showTooSmall() {
  erase();
  for (int line = 0; line < static_cast<int>(kTooSmallNotice.size()) && line < LINES; ++line) {
    const std::string_view text = kTooSmallNotice[line];
    mvaddnstr(line, 0, text.data(), std::min(static_cast<int>(text.size()), COLS));
  }
  refresh();
  noticeShown_ = true;
  shownValid_ = false;
}

// The terminal's size now, taken by curses; the signal only says it changed.
void CursesTerminal::followSize() {
  if (!active_) return;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

void CursesTerminal::repaint(const Screen& screen) {
  if (!active_) return;
  shownValid_ = false;
  clearok(curscr, TRUE);
  present(screen);
}

void CursesTerminal::present(const Screen& screen) {
  if (!active_) return;
  if (tooSmall()) {
    if (!noticeShown_) handBackToCurses();
    showTooSmall();
    return;
  }
  if (noticeShown_) {
    noticeShown_ = false;
    erase();
  }
  if (painter_) {
    paint(screen);
  } else {
    paintThroughCurses(screen);
  }
}

// Curses believes the screen shows what it last drew and the colours are
// its normal ones; before it draws again (the too-small notice) both are
// made true.
void CursesTerminal::handBackToCurses() {
  if (!painter_) return;
  writeAll(strings_.normal);
  clearok(curscr, TRUE);
  paintColor_ = -1;
  paintBold_ = false;
  shownValid_ = false;
}

void CursesTerminal::paint(const Screen& screen) {
  // The value redraw before every key changes no cell when nothing happened.
  if (shownValid_ && screen.revision() == shownRevision_) return;
  shownRevision_ = screen.revision();
  out_.clear();
  if (!shownValid_) {
    // A clear in black; every cell then differs from a blank one. Curses has
    // sent its modes already (curs_set flushes them).
    shown_.fill(Cell{});
    paintRow_ = paintColumn_ = paintColor_ = -1;
    paintBold_ = false;
    out_ += strings_.black;
    if (!strings_.clear.empty()) {
      out_ += strings_.clear;
    } else {
      clearok(curscr, TRUE);
      refresh();
    }
  }
  const int rows = std::min(screen.rows(), LINES);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      Cell& shown = shown_[(row - 1) * Screen::kColumns + (column - 1)];
      if (looksSame(shown, cell)) continue;
      if (strings_.lastCellScrolls && row == LINES && column == COLS) continue;
      shown = cell;
      paintCursor(screen, row, column);
      if (cell.ch != U' ') paintColor(cell.color & 0x0F);
      appendUtf8(out_, cell.ch < 0x20 ? U'?' : cell.ch);
      ++paintColumn_;
    }
  }
  if (paintBold_) {  // curses believes the attributes normal between updates
    out_ += strings_.normal;
    out_ += strings_.black;  // blanks are written without a colour: the background must stay black
    paintBold_ = false;
    paintColor_ = -1;
  }
  shownValid_ = true;
  writeAll(out_);
}

// To the cell at (row, column): nothing when the cursor is there already; a
// short gap on the row is written over with what it shows when that is
// shorter than the jump and needs no colour.
void CursesTerminal::paintCursor(const Screen& screen, int row, int column) {
  if (row == paintRow_ && column == paintColumn_) return;
  char buffer[64];
  const std::size_t length = strings_.ansiCursorAddress
                                 ? ansiCursorAddress(buffer, row, column)
                                 : withoutPadding(tiparm(strings_.cursorAddress, row - 1, column - 1), buffer, sizeof buffer);
  const std::string_view jump(buffer, length);
  if (row == paintRow_ && column > paintColumn_ && paintColumn_ > 0) {
    const std::size_t jumpLength = jump.size();
    std::size_t gapLength = 0;
    bool sameColor = true;
    for (int c = paintColumn_; c < column && sameColor && gapLength < jumpLength; ++c) {
      const Cell& gap = screen.at(row, c);
      sameColor = gap.ch == U' ' || (gap.color & 0x0F) == paintColor_;
      gapLength += gap.ch < 0x80 ? 1 : gap.ch < 0x800 ? 2 : 3;
    }
    if (sameColor && gapLength < jumpLength) {
      for (int c = paintColumn_; c < column; ++c) appendUtf8(out_, screen.at(row, c).ch);
      paintColumn_ = column;
      return;
    }
  }
  out_ += jump;
  paintRow_ = row;
  paintColumn_ = column;
}

// The colour of the next character. On a terminal of eight colours the
// bright half is bold, and only the reset of all attributes ends bold.
void CursesTerminal::paintColor(int color) {
  if (color == paintColor_) return;
  const bool bold = color >= 8 && !brightColors_;
  if (paintBold_ && !bold) {
    out_ += strings_.normal;
    paintBold_ = false;
    out_ += strings_.black;
  }
  if (bold && !paintBold_ && !strings_.bold.empty()) {
    out_ += strings_.bold;
    paintBold_ = true;
  }
  out_ += strings_.colors[color];
  paintColor_ = color;
}

// The cells through curses: it diffs and draws them itself.
void CursesTerminal::paintThroughCurses(const Screen& screen) {
  const int rows = std::min(screen.rows(), LINES);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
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

// Ctrl-Z: the terminal goes back to the shell, the process stops, and when
// it is continued the whole screen is drawn again (the shell wrote over it,
// and the size may have changed meanwhile).
void CursesTerminal::suspend(const Screen& screen) {
  const bool wasActive = active_;
  if (wasActive) {
    if (savedCursor_ != ERR) curs_set(savedCursor_);
    endwin();
  }
  std::fflush(stdout);
  signals::suspendProcess();
  if (!wasActive) return;
  refresh();  // back into the game's modes
  curs_set(0);
  followSize();
  repaint(screen);
}

int CursesTerminal::readKey(const Screen& screen) {
  for (;;) {
    const InputEvent event = input_.next();
    switch (event.kind) {
      case InputEvent::Kind::Key:
        if (noticeShown_) continue;  // typed at a screen the player cannot see
        return event.key;
      case InputEvent::Kind::Resize:
        followSize();
        repaint(screen);
        continue;
      case InputEvent::Kind::Suspend:
        suspend(screen);
        continue;
      case InputEvent::Kind::Stop:
        throw InputClosed("stopped by signal " + std::to_string(event.key));
      case InputEvent::Kind::Closed:
        throw InputClosed("the terminal's input ended");
    }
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
