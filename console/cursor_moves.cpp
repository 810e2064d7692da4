// The shortest move of the cursor: each move weighs every way the terminal
// offers and, when given somewhere to write, sends the cheapest.
#include "cursor_moves.h"

#include <algorithm>
#include <string_view>

#include "terminfo_format.h"

namespace console {
namespace {

// The cursor address of xterm and the ANSI terminals. Most of a full frame's
// jumps go through it, and formatting it directly costs a tenth of the expander.
constexpr std::string_view kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";
constexpr std::string_view kCsi = "\x1b[";

int length(const std::string& s) { return s.empty() ? kNever : static_cast<int>(s.size()); }

}  // namespace

CursorMoves::CursorMoves(const TerminalStrings& strings)
    : cursorAddress_(withoutPadding(strings.cursorAddress)),
      home_(withoutPadding(strings.home)),
      columnAddress_(strings.columnAddress, 1),
      rowAddress_(strings.rowAddress, 1),
      forward_(strings.forward, 1),
      back_(strings.back, 1),
      up_(strings.up, 1),
      down_(strings.down, 1),
      forward1_(withoutPadding(strings.forward1)),
      back1_(withoutPadding(strings.back1)),
      up1_(withoutPadding(strings.up1)),
      down1_(withoutPadding(strings.down1)),
      carriageReturn_(withoutPadding(strings.carriageReturn)) {
  ansiCursorAddress_ = cursorAddress_ == kAnsiCursorAddress;
  std::string probe;
  addressable_ = !cursorAddress_.empty() && expandTerminfo(cursorAddress_, {0, 0}, probe);
  // A line feed that also returns is no move down.
  if (strings.lineFeedReturns && down1_ == "\n") down1_.clear();
  returnCost_ = length(carriageReturn_);
  for (int n = 1; n < static_cast<int>(kTableSize); ++n) {
    const auto i = static_cast<std::size_t>(n);
    forwardCosts_[i] = n == 1 ? std::min(length(forward1_), forward_.cost(1)) : forward_.cost(n);
    backCosts_[i] = back_.cost(n);
    if (!back1_.empty()) backCosts_[i] = std::min(backCosts_[i], static_cast<int>(back1_.size()) * n);
    columnCosts_[i] = columnAddress_.cost(n - 1);
  }
  if (!addressable_ || ansiCursorAddress_) return;
  for (int row = 1; row <= Screen::kMaxRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      probe.clear();
      expandTerminfo(cursorAddress_, {row - 1, column - 1}, probe);
      addressCosts_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
          static_cast<std::uint8_t>(std::min<std::size_t>(probe.size(), 255));
    }
  }
}

int CursorMoves::addressCost(int row, int column) const {
  const int cost = ansiCursorAddress_
                       ? 3 + (row > 1 ? decimalDigits(row) : 0) + (column > 1 ? 1 + decimalDigits(column) : 0)
                       : addressCosts_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  return row == 1 && column == 1 && !home_.empty() ? std::min(cost, static_cast<int>(home_.size())) : cost;
}

// The ANSI address leaves out a row or column of 1, ECMA-48's default.
void CursorMoves::address(std::string& out, int row, int column) const {
  if (row == 1 && column == 1 && !home_.empty() && addressCost(1, 1) == static_cast<int>(home_.size())) {
    out += home_;
  } else if (ansiCursorAddress_) {
    out += kCsi;
    if (row > 1) appendDecimal(out, row);
    if (column > 1) {
      out += ';';
      appendDecimal(out, column);
    }
    out += 'H';
  } else {
    expandTerminfo(cursorAddress_, {row - 1, column - 1}, out);
  }
}

void CursorMoves::forward(std::string& out, int cells) const {
  if (cells == 1 && length(forward1_) <= forward_.cost(1)) {
    out += forward1_;
  } else {
    forward_.append(out, cells);
  }
}

// Along the row from `from` (a column, or not known) to `to`. Relative
// moves need a known column; behind the last column only the absolute ones
// are safe.
int CursorMoves::horizontal(int row, int from, int to, std::string* out) const {
  const bool known = from >= 1 && from <= Screen::kColumns + 1;
  if (known && from == to) return 0;
  enum class Way { Address, Return, Column, Forward, Back, Backspaces, ReturnForward };
  Way best = Way::Address;
  int cost = addressCost(row, to);
  const auto consider = [&](Way way, int bytes) {
    if (bytes < cost) {
      cost = bytes;
      best = way;
    }
  };
  const auto at = [](const std::array<int, kTableSize>& table, int n) { return table[static_cast<std::size_t>(n)]; };
  if (to == 1) consider(Way::Return, returnCost_);
  consider(Way::Column, at(columnCosts_, to));
  if (known && to > from) consider(Way::Forward, at(forwardCosts_, to - from));
  if (known && to < from) consider(Way::Back, at(backCosts_, from - to));
  if (to > 1) consider(Way::ReturnForward, returnCost_ + at(forwardCosts_, to - 1));
  if (out == nullptr) return cost;
  if (best == Way::Back && !back1_.empty() && static_cast<int>(back1_.size()) * (from - to) == cost) {
    best = Way::Backspaces;
  }
  switch (best) {
    case Way::Address: address(*out, row, to); break;
    case Way::Return: *out += carriageReturn_; break;
    case Way::Column: columnAddress_.append(*out, to - 1); break;
    case Way::Forward: forward(*out, to - from); break;
    case Way::Back: back_.append(*out, from - to); break;
    case Way::Backspaces:
      for (int i = from; i > to; --i) *out += back1_;
      break;
    case Way::ReturnForward:
      *out += carriageReturn_;
      forward(*out, to - 1);
      break;
  }
  return cost;
}

// From row `from` to row `to`, the column kept.
int CursorMoves::vertical(int from, int to, std::string* out) const {
  if (from == to) return 0;
  enum class Way { Row, Down, LineFeeds, Up, Ups };
  Way best = Way::Row;
  int cost = rowAddress_.cost(to - 1);
  const auto consider = [&](Way way, int bytes) {
    if (bytes < cost) {
      cost = bytes;
      best = way;
    }
  };
  if (to > from) {
    consider(Way::Down, down_.cost(to - from));
    if (!down1_.empty()) consider(Way::LineFeeds, static_cast<int>(down1_.size()) * (to - from));
  } else {
    consider(Way::Up, up_.cost(from - to));
    if (!up1_.empty()) consider(Way::Ups, static_cast<int>(up1_.size()) * (from - to));
  }
  if (out == nullptr || cost >= kNever) return cost;
  switch (best) {
    case Way::Row: rowAddress_.append(*out, to - 1); break;
    case Way::Down: down_.append(*out, to - from); break;
    case Way::LineFeeds:
      for (int i = from; i < to; ++i) *out += down1_;
      break;
    case Way::Up: up_.append(*out, from - to); break;
    case Way::Ups:
      for (int i = to; i < from; ++i) *out += up1_;
      break;
  }
  return cost;
}

// To (row, column) from where the cursor stands: the address, or a move
// along the row, or one up or down and then one along.
int CursorMoves::move(const Cursor& from, int row, int column, std::string* out) const {
  if (from.row == Cursor::kUnknown) {
    if (out != nullptr) address(*out, row, column);
    return addressCost(row, column);
  }
  if (from.row == row) return horizontal(row, from.column, column, out);
  const int addressed = addressCost(row, column);
  // Behind the last column a move down leaves the column unknown.
  const int keptColumn = from.column >= 1 ? from.column : Cursor::kUnknown;
  const int down = vertical(from.row, row, nullptr);
  const int combined = down >= kNever ? kNever : down + horizontal(row, keptColumn, column, nullptr);
  if (out == nullptr) return std::min(addressed, combined);
  if (combined < addressed) {
    vertical(from.row, row, out);
    horizontal(row, keptColumn, column, out);
    return combined;
  }
  address(*out, row, column);
  return addressed;
}

void CursorMoves::append(std::string& out, Cursor& cursor, int row, int column) const {
  if (cursor.row == row && cursor.column == column) return;
  move(cursor, row, column, &out);
  cursor = {row, column};
}

int CursorMoves::jumpCost(int row, int column) const {
  const int along = column == 1 ? returnCost_ : returnCost_ + forwardCosts_[static_cast<std::size_t>(column - 1)];
  return std::min({addressCost(row, column), columnCosts_[static_cast<std::size_t>(column)], along});
}

}  // namespace console
