// The painter: given the screen model and what the terminal shows, the
// bytes that bring the terminal up to date. Pure: it knows the terminal only
// by a few strings of its terminfo entry and writes nothing itself, so its
// output is tested byte for byte without a terminal.
//
// What it sends, the way termbox does: only the cells that look different
// from what the terminal shows, the cursor moved only where the next changed
// cell is not the next one along (a short gap is written over instead when
// that is shorter), a colour only when it changes, and nothing at all when
// no cell changed. The first frame after forget() is a clear in black and
// every cell that is not a blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen.h"

namespace console {

// What the painter needs to know of a terminal, as its terminfo entry gives
// it. Strings with parameters are kept in terminfo's language and expanded
// here (terminfo_format.h).
struct TerminalStrings {
  std::string cursorAddress;    // cup: row and column, counted from 0
  std::string foreground;       // setaf: a colour number; empty without colours
  std::string background;       // setab
  std::string bold;             // bold
  std::string normal;           // sgr0: every attribute off
  std::string clear;            // clear: all blank, the cursor at the top left
  int colors = 0;               // colors: how many; 0 for a terminal without colours
  bool autoMargins = false;     // am: writing the last column wraps
  bool newlineGlitch = false;   // xenl: the wrap waits for the next character
};

// How one of the game's 16 colours shows on a terminal: a terminal colour
// (ANSI numbering; -1 sends none) and bold, which stands in for the bright
// half where the terminal has only eight colours or none. With showColors
// false (NO_COLOR) every cell is in the terminal's default rendition.
struct TerminalColor {
  int number = -1;
  bool bold = false;
  bool operator==(const TerminalColor&) const = default;
};
TerminalColor terminalColorOf(int color, int terminalColors, bool showColors);

// Whether the terminal shows the two cells alike: the same character, and,
// unless it is a blank (which shows only the black background) or colours
// are not shown, the same colour. The one rule for "nothing to send".
bool looksSame(const Cell& a, const Cell& b, bool showColors);

// What the terminal shows, cell by cell.
class ShownScreen {
 public:
  explicit ShownScreen(bool showColors) : showColors_(showColors) {}

  // The terminal's cells are no longer known: every cell will differ.
  void forget() { known_ = false; }
  bool known() const { return known_; }
  // The terminal was cleared: it shows blanks everywhere.
  void showBlank() {
    cells_.fill(Cell{});
    known_ = true;
  }
  // Every cell was sent: what was recorded is what the terminal shows.
  void settle() { known_ = true; }
  // Whether `wanted` looks different from what the cell shows; if so it is
  // recorded as shown, since the caller sends it now.
  bool takeIfDifferent(int row, int column, const Cell& wanted) {
    Cell& shown = cells_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
    if (known_ && looksSame(shown, wanted, showColors_)) return false;
    shown = wanted;
    return true;
  }

 private:
  std::array<Cell, Screen::kColumns * Screen::kMaxRows> cells_{};
  bool known_ = false;
  bool showColors_;
};

class Painter {
 public:
  // The strings are expanded once here; showColors false sends no colour
  // at all (NO_COLOR).
  Painter(const TerminalStrings& strings, bool showColors);

  // Whether this terminal can be painted: it places the cursor, resets its
  // attributes and, for colours, sets a black background. Otherwise curses
  // draws it.
  bool works() const { return works_; }

  // The bytes that make a terminal of `rows` by `columns` show `screen`
  // (the rows it has of it); empty when no cell looks different. Valid
  // until the next call.
  std::string_view update(const Screen& screen, int rows, int columns);
  // The terminal's content is no longer known (taken anew, resized, drawn
  // by someone else): the next update paints the whole screen.
  void forget();
  // Before someone else draws (curses, the notice of a window too small):
  // the bytes that leave every attribute normal, as curses believes them
  // between its updates. Forgets what the terminal shows.
  std::string_view handOver();

 private:
  void moveTo(const Screen& screen, int row, int column);
  void cursorAddress(int row, int column);
  void paintColor(int color);

  // Expanded strings.
  std::string cursorAddress_;
  bool ansiCursorAddress_ = false;  // "ESC [ row ; column H", formatted without the expander
  std::array<std::string, 16> colors_;  // the foreground of each of the game's colours
  std::array<bool, 16> bold_{};         // whether each colour is shown bold
  std::string black_;                   // the background
  std::string boldOn_;
  std::string normal_;
  std::string clear_;
  bool lastCellScrolls_ = false;
  bool showColors_;
  bool works_ = false;

  ShownScreen shown_;
  std::uint64_t shownRevision_ = 0;  // the screen's revision when it was last painted
  // The bytes of one update, and where the terminal's cursor and colour
  // stand (-1: not known).
  std::string out_;
  std::string jump_;
  int row_ = -1;
  int column_ = -1;
  int color_ = -1;
  bool boldShown_ = false;
};

}  // namespace console
