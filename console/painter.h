// The painter: given what the terminal shows and the screen model, the
// bytes that bring the terminal up to date. It knows the terminal only by
// the strings of its terminfo entry, expanded once (terminal_abilities.h),
// keeps nothing of one update for the next and writes nothing itself: an
// update is a function of the terminal's abilities, what it shows before
// (ShownTerminal: its cells, its cursor, the colour in force) and the
// target, so its bytes are tested from any "before" without a terminal.
//
// What it sends: only the rows changed since the screen's revision the
// terminal shows are compared, and of each the cells that look different.
// Each such row is planned for the fewest bytes (row_plan.h): every changed
// cell written, or a run of one ASCII character repeated (rep), or blanks
// erased (ech, el, where erasing gives the black background); unchanged
// cells between are written over where that is shorter than a move; the
// moves are the shortest the terminal offers (cursor_moves.h); a colour only
// when it changes (color_strings.h); and nothing at all when no cell
// changed. The first frame after forget() is a clear in black and every
// cell that is not a blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "color_strings.h"
#include "cursor_moves.h"
#include "screen.h"
#include "terminal_abilities.h"
#include "terminal_strings.h"

namespace console {

// Whether the terminal shows the two cells alike: the same character, and,
// unless it is a blank (which shows only the black background) or colours
// are not shown, the same colour. The one rule for "nothing to send".
inline bool looksSame(const Cell& a, const Cell& b, bool showColors) {
  return a.ch == b.ch && (a.ch == U' ' || !showColors || a.color == b.color);
}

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
  // Whether `wanted` looks different from what the cell shows (every cell
  // does while nothing is known).
  bool differs(int row, int column, const Cell& wanted) const {
    return !known_ || !looksSame(cell(row, column), wanted, showColors_);
  }
  // The cell is sent now: it shows `wanted`.
  void show(int row, int column, const Cell& wanted) { cell(row, column) = wanted; }
  // Whether `wanted` looks different from what the cell shows; if so it is
  // recorded as shown, since the caller sends it now.
  bool takeIfDifferent(int row, int column, const Cell& wanted) {
    if (!differs(row, column, wanted)) return false;
    show(row, column, wanted);
    return true;
  }

 private:
  Cell& cell(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))]; }
  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
  }

  std::array<Cell, Screen::kColumns * Screen::kMaxRows> cells_{};
  bool known_ = false;
  bool showColors_;
};

// What a terminal the painter paints shows: its cells, the screen's
// revision they are of, where its cursor stands and the colour in force.
// An update takes it as the terminal is before and leaves it as the
// terminal is after.
struct ShownTerminal {
  explicit ShownTerminal(bool showColors) : cells(showColors) {}
  // The terminal's content is no longer known (taken anew, resized, drawn
  // by someone else): the next update paints the whole screen. Its
  // attributes are as the painter left them, or as handOver left them.
  void forget() { cells.forget(); }

  ShownScreen cells;
  std::uint64_t revision = 0;
  Cursor cursor;
  Pen pen;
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

  // Appends the bytes that make a terminal of `rows` by `columns` that
  // shows `shown` show `screen` (the rows it has of it); nothing when no
  // cell looks different. `shown` is then what the terminal shows. Takes no
  // memory of its own: only `out` may grow.
  void update(ShownTerminal& shown, const Screen& screen, int rows, int columns, std::string& out) const;
  // Before someone else draws (curses, the notice of a window too small):
  // the bytes that leave every attribute normal, as curses believes them
  // between its updates. Forgets what the terminal shows.
  void handOver(ShownTerminal& shown, std::string& out) const;

 private:
  void paintRow(ShownTerminal& shown, const Screen& screen, int row, int rows, int columns, bool cleared,
                std::string& out) const;

  TerminalAbilities abilities_;
  bool works_ = false;
};

}  // namespace console
