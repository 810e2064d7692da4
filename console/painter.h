// The painter: given the screen model and what the terminal shows, the
// bytes that bring the terminal up to date. Pure: it knows the terminal only
// by the strings of its terminfo entry and writes nothing itself, so its
// output is tested byte for byte without a terminal.
//
// What it sends: only the rows changed since the last update are compared,
// and of each the cells that look different from what the terminal shows.
// Each such row is planned for the fewest bytes: every changed cell written,
// or a run of one ASCII character repeated (rep), or blanks erased (ech, el, where
// erasing gives the black background); unchanged cells between are written
// over where that is shorter than a move; the moves are the shortest the
// terminal offers (cup, hpa, vpa, the relative moves, a carriage return, a
// line feed where it does not return); a colour only when it changes; and
// nothing at all when no cell changed. The first frame after forget() is a
// clear in black and every cell that is not a blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen.h"
#include "terminal_strings.h"

namespace console {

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

// A terminfo string with one number: for the usual forms ("ESC [ n C",
// "ESC [ %i n G") formatted directly, without the expander, and with the
// number left out where it is ECMA-48's default of 1.
class NumberedString {
 public:
  NumberedString() = default;
  // `parameter` is how the number is passed: 1 as the only parameter, 2 as
  // the second (rep's count, behind the character).
  NumberedString(std::string_view capability, int parameter);
  bool present() const { return present_; }
  // The bytes of the string for n, and their count.
  void append(std::string& out, int n) const;
  int cost(int n) const;

 private:
  int shownNumber(int n) const { return n + offset_; }
  bool present_ = false;
  bool direct_ = false;    // prefix, the number (plus offset_), suffix
  bool ecma_ = false;      // "ESC [" ... one final byte: 1 may be left out
  std::string capability_;  // the generic form, expanded each time
  mutable std::string scratch_;
  int parameter_ = 1;
  std::string prefix_;
  std::string suffix_;
  int offset_ = 0;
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
  static constexpr int kColors = 16;
  static constexpr int kUnknown = -1;     // the cursor's row, column or the colour is not known
  static constexpr int kPendingWrap = 0;  // behind the last column: the next character wraps
  static constexpr std::size_t kPlanColumns = Screen::kColumns + 2;
  static constexpr int kKeepColor = -2;   // a blank, written in the colour in force

  // How a row's plan reached a column with a colour in force (or its end):
  // from the state at column `from` with `fromColor`, by `op`.
  enum class Op : std::uint8_t { None, Arrive, WrapIn, WrapInRepeat, Write, Repeat, Erase, Skip };
  struct Step {
    int cost = 0;
    std::int16_t from = 0;
    std::int8_t fromColor = 0;
    Op op = Op::None;
    std::int16_t arg = 0;  // Arrive: the column; Repeat: the cells; Erase: the cells, 0 for the rest of the row
    std::uint32_t plan = 0;  // the plan it belongs to: older steps count as not reached
  };
  struct PlannedStep {
    Step step;
    int to = 0;  // the column it leads to; past the row for its end
  };

  void paintRow(const Screen& screen, int row, int rows, int columns);
  void planRow(const Screen& screen, int row, int first, int last, int lastWritable);
  void writeFrom(int column, int color, int cost, bool wrapIn, int lastWritable);
  void eraseFrom(int row, int column, int color, int cost);
  void relax(int column, int color, int cost, int from, int fromColor, Op op, int arg);
  void finish(int cost, int from, int fromColor, Op op, int arg);
  void sendPlan(const Screen& screen, int row);
  void wroteCells(int row, int column);

  int colorCost(int from, int to) const {
    return colorCosts_[static_cast<std::size_t>(from + 1)][static_cast<std::size_t>(to)];
  }
  void paintColor(int color);
  int cursorAddressCost(int row, int column) const;
  void cursorAddress(int row, int column);
  int horizontalMove(int row, int from, int to, bool send);
  int skipCost(int row, int from, int to);
  int verticalMove(int from, int to, bool send);
  int move(int row, int column, bool send);
  int moveCost(int row, int column);
  void moveTo(int row, int column);

  // Expanded strings.
  std::string cursorAddress_;
  bool ansiCursorAddress_ = false;  // "ESC [ row ; column H", formatted without the expander
  std::string home_;
  NumberedString columnAddress_, rowAddress_, forward_, back_, up_, down_, eraseCharacters_, repeat_;
  std::string forward1_, back1_, up1_, down1_, carriageReturn_, eraseLine_;
  std::array<std::string, kColors> colors_;  // the foreground of each of the game's colours
  std::array<bool, kColors> bold_{};         // whether each colour is shown bold
  std::array<std::array<int, kColors>, kColors + 1> colorCosts_{};  // bytes from a colour (or none) to another
  std::string black_;                        // the background
  std::string boldOn_;
  std::string normal_;
  std::string clear_;
  bool autoMargins_ = false;
  bool newlineGlitch_ = false;
  bool canErase_ = false;  // an erased cell shows the game's blank
  bool showColors_;
  bool works_ = false;

  ShownScreen shown_;
  std::uint64_t shownRevision_ = 0;  // the screen's revision when it was last painted
  // The bytes of one update, and where the terminal's cursor and colour
  // stand.
  std::string out_;
  mutable std::string scratch_;
  int columns_ = 0;
  int row_ = kUnknown;
  int column_ = kUnknown;
  int color_ = kUnknown;
  bool boldShown_ = false;
  bool clearedNow_ = false;  // this update began with a clear

  // The plan of one row: the cheapest way found to each column with each
  // colour in force (+1: index 0 is no colour known), and to the row's end.
  std::array<std::array<Step, kColors + 1>, kPlanColumns> plan_{};
  Step done_;
  std::array<bool, kPlanColumns> changed_{};
  std::array<std::uint8_t, kPlanColumns> nextChanged_{};       // the first changed cell from here, 0 for none
  std::array<std::uint8_t, kPlanColumns> sameRun_{};           // the cells from here alike for a repeat
  std::array<std::uint8_t, kPlanColumns> lastChangedAlike_{};  // the last changed cell of the run after here
  std::array<std::uint8_t, kPlanColumns> lastChangedBlank_{};  // the last changed cell of the blanks from here
  std::array<bool, kPlanColumns> blankToEnd_{};                // only blanks from here to the row's end
  std::array<std::int8_t, kPlanColumns> writeBytes_{};         // the bytes of each cell's character
  std::array<std::int8_t, kPlanColumns> writeColor_{};         // the colour each cell is written in
  std::array<bool, kPlanColumns> repeatable_{};                // whether rep can repeat its character
  std::array<std::int8_t, kColors + 1> liveColors_{};          // the colours a plan can have in force
  int liveCount_ = 0;
  std::uint32_t planNumber_ = 0;
  int planEnd_ = 0;  // the furthest column a step of the plan reached
  int returnCost_ = 0;
  std::array<int, kPlanColumns> forwardCosts_{};
  std::array<int, kPlanColumns> backCosts_{};
  std::array<int, kPlanColumns> columnCosts_{};
  std::array<int, kPlanColumns> repeatCosts_{};  // rep of n cells, behind the character
  std::array<int, kPlanColumns> eraseCosts_{};   // ech of n cells
  std::array<int, kPlanColumns> jumpCosts_{};    // to each column of the row planned, from anywhere on it
  std::array<std::uint32_t, kPlanColumns> jumpPlan_{};  // the plan each of those belongs to
  std::array<PlannedStep, 2 * kPlanColumns> steps_{};
};

}  // namespace console
