// The moves of the terminal's cursor: the strings its entry offers to place
// it (cup, home, hpa, vpa, cuf, cub, cuu, cud, their one-cell forms, cr, a
// line feed where it does not return), and of them the shortest for each
// move. Every string is expanded once; what a move costs is known without
// formatting it.
#pragma once

#include <array>
#include <string>

#include "numbered_string.h"
#include "screen.h"
#include "terminal_strings.h"

namespace console {

// Where the terminal's cursor stands: row and column from 1.
struct Cursor {
  static constexpr int kUnknown = -1;     // the row or the column is not known
  static constexpr int kPendingWrap = 0;  // a column behind the last one: the next character wraps
  int row = kUnknown;
  int column = kUnknown;
  bool operator==(const Cursor&) const = default;
};

class CursorMoves {
 public:
  explicit CursorMoves(const TerminalStrings& strings);

  // Whether the cursor can be placed at all: the entry's cup expands.
  bool addressable() const { return addressable_; }

  // The bytes of the shortest move from `from` to (row, column).
  int cost(const Cursor& from, int row, int column) const { return move(from, row, column, nullptr); }
  // Appends them: the cursor then stands at (row, column).
  void append(std::string& out, Cursor& cursor, int row, int column) const;

  // For the plans of a row, which weigh a move along it at nearly every
  // cell: the bytes from a known column of `row` to a later `column` are the
  // least of a jump, which does not depend on where it starts, and moving
  // forward by the cells between.
  int jumpCost(int row, int column) const;
  int forwardCost(int cells) const { return forwardCosts_[static_cast<std::size_t>(cells)]; }

 private:
  static constexpr std::size_t kTableSize = Screen::kColumns + 2;

  int addressCost(int row, int column) const;
  void address(std::string& out, int row, int column) const;
  int horizontal(int row, int from, int to, std::string* out) const;
  int vertical(int from, int to, std::string* out) const;
  int move(const Cursor& from, int row, int column, std::string* out) const;
  void forward(std::string& out, int cells) const;

  std::string cursorAddress_;
  bool ansiCursorAddress_ = false;  // "ESC [ row ; column H", formatted without the expander
  bool addressable_ = false;
  std::string home_;
  NumberedString columnAddress_, rowAddress_, forward_, back_, up_, down_;
  std::string forward1_, back1_, up1_, down1_, carriageReturn_;
  int returnCost_ = kNever;
  // By the distance or the column.
  std::array<int, kTableSize> forwardCosts_{};
  std::array<int, kTableSize> backCosts_{};
  std::array<int, kTableSize> columnCosts_{};
  // The address's bytes for each cell, where it is not the ANSI one.
  std::array<std::array<std::uint8_t, Screen::kColumns + 1>, Screen::kMaxRows + 1> addressCosts_{};
};

}  // namespace console
