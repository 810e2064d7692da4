// The shortest path through a row, then its steps sent in order.
#include "row_plan.h"

#include <algorithm>

#include "painter.h"
#include "text.h"

namespace console {
namespace {

// A character as the terminal is sent it: nothing below 32, which would be
// a control code.
char32_t sendable(char32_t ch) { return ch < 0x20 ? U'?' : ch; }

int utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3; }

}  // namespace

RowPlan::Step RowPlan::step(int cost, int from, int fromPen, Op op, int arg) {
  return {cost, static_cast<std::int16_t>(from), static_cast<std::int8_t>(fromPen), op, static_cast<std::int16_t>(arg)};
}

inline void RowPlan::relax(int column, int pen, int cost, int from, int fromPen, Op op, int arg) {
  Step& reached = at(column, pen);
  if (cost >= reached.cost) return;
  reached = step(cost, from, fromPen, op, arg);
  planEnd_ = std::max(planEnd_, column);
}

void RowPlan::finish(int cost, int from, int fromPen, Op op, int arg) {
  if (cost < done_.cost) done_ = step(cost, from, fromPen, op, arg);
}

// Writing the cell at `column`, alone or repeated over its run. Weighed at
// nearly every cell of every plan: inlined, a full frame costs a tenth less.
[[gnu::always_inline]] inline void RowPlan::writeFrom(int column, int pen, int cost, bool wrapIn) {
  if (column > lastWritable_) return;
  const auto c = static_cast<std::size_t>(column);
  const int cellColor = writeColor_[c];
  const int to = cellColor == kKeepColor ? pen : cellColor;
  const int written = cost + (cellColor == kKeepColor ? 0 : abilities_.colors.cost(pen, to)) + writeBytes_[c];
  const Op write = wrapIn ? Op::WrapIn : Op::Write;
  relax(column + 1, to, written, column, pen, write, 1);
  // rep takes its character as one byte: only ASCII is repeated (tmux, for
  // one, repeats nothing else, whatever the terminal is called there).
  const int run = sameRun_[c];
  if (run < 2 || !repeatable_[c] || !abilities_.repeat.present()) return;
  // To the run's end, or only to its last changed cell.
  const int end = column + run - 1;
  const int lastChanged = lastChangedAlike_[c];
  const Op repeat = wrapIn ? Op::WrapInRepeat : Op::Repeat;
  if (end > column) relax(end + 1, to, written + abilities_.repeat.cost(run), column, pen, repeat, run);
  if (lastChanged > column) {
    const int count = lastChanged - column + 1;
    relax(lastChanged + 1, to, written + abilities_.repeat.cost(count), column, pen, repeat, count);
  }
}

// Erasing the blanks from `column` to the last changed one of their run
// (the cursor stays), then on to the next changed cell; or the rest of the
// row at once when it is all blank.
inline void RowPlan::eraseFrom(int column, int pen, int cost) {
  if (!abilities_.canErase) return;
  const auto c = static_cast<std::size_t>(column);
  if (!abilities_.eraseLine.empty() && blankToEnd_[c]) {
    finish(cost + static_cast<int>(abilities_.eraseLine.size()), column, pen, Op::Erase, 0);
  }
  const int through = lastChangedBlank_[c];
  if (!abilities_.eraseCharacters.present() || through <= column) return;
  const int count = through - column + 1;
  const int erase = cost + abilities_.eraseCharacters.cost(count);
  const int next = through < Screen::kColumns ? nextChanged_[static_cast<std::size_t>(through + 1)] : 0;
  if (next == 0) {
    finish(erase, column, pen, Op::Erase, count);
  } else {
    relax(next, pen, erase + skipCost(column, next), column, pen, Op::Erase, count);
  }
}

// From a known column of the row to a later one; the jump, the same from
// every column, weighed once per row.
int RowPlan::skipCost(int from, int to) {
  int& jump = jumps_[static_cast<std::size_t>(to)];
  if (jump < 0) jump = abilities_.moves.jumpCost(row_, to);
  return std::min(jump, abilities_.moves.forwardCost(to - from));
}

// A plan may start at the first changed cell, a little before it (writing
// over is cheaper than some moves), where the cursor stands, or behind the
// last column of the row above, from where the next character wraps in.
RowPlan::RowPlan(const TerminalAbilities& abilities, const Screen& screen, int row, const Changed& changed,
                 int first, int last, int lastWritable, const Cursor& cursor, const Pen& pen)
    : abilities_(abilities), screen_(screen), row_(row), changed_(changed), lastWritable_(lastWritable) {
  const bool wrapIn = cursor.column == Cursor::kPendingWrap && cursor.row == row - 1 && abilities.autoMargins;
  const bool onRow = cursor.row == row && cursor.column >= 1 && cursor.column <= first;
  int start = std::max(1, first - 2);
  if (wrapIn) start = 1;
  if (onRow) start = std::min(start, cursor.column);
  findRuns(start);

  const ColorStrings& colors = abilities.colors;
  const int now = colors.index(abilities.showColors ? pen : Pen{});
  slots_.fill(-1);
  liveCount_ = 0;
  addLive(now);
  for (int column = start; column <= last; ++column) {
    const int color = writeColor_[static_cast<std::size_t>(column)];
    if (color != kKeepColor) addLive(color);
  }
  const auto live = static_cast<std::size_t>(liveCount_);
  for (auto column = static_cast<std::size_t>(start); column < kPlanColumns; ++column) {
    for (std::size_t slot = 0; slot < live; ++slot) plan_[column][slot].cost = kNever;
    jumps_[column] = -1;
  }
  done_ = step(kNever, 0, 0, Op::None, 0);
  planEnd_ = start;

  if (onRow) relax(cursor.column, now, 0, cursor.column, now, Op::Arrive, cursor.column);
  for (const int arrival : {first, first - 1, first - 2, 1}) {
    if (arrival >= start) {
      relax(arrival, now, abilities.moves.cost(cursor, row, arrival), arrival, now, Op::Arrive, arrival);
    }
  }
  search(start, now, wrapIn);
}

// The runs, from the right: alike cells for a repeat, blanks and the last
// changed blank for an erase, and the next changed cell.
void RowPlan::findRuns(int start) {
  // Copies, which the stores into the byte arrays below cannot be taken to change.
  const Screen& screen = screen_;
  const Changed& changed = changed_;
  const int row = row_;
  const int lastWritable = lastWritable_;
  const bool showColors = abilities_.showColors;
  constexpr auto kEnd = static_cast<std::size_t>(Screen::kColumns + 1);
  nextChanged_[kEnd] = 0;
  sameRun_[kEnd] = 0;
  lastChangedBlank_[kEnd] = 0;
  lastChangedAlike_[kEnd] = 0;
  blankToEnd_[kEnd] = true;
  for (int column = Screen::kColumns; column >= start; --column) {
    const auto c = static_cast<std::size_t>(column);
    const Cell& cell = screen.at(row, column);
    const bool blank = cell.ch == U' ';
    const char32_t ch = sendable(cell.ch);
    writeBytes_[c] = static_cast<std::int8_t>(utf8Length(ch));
    // Blanks are written in whatever colour is in force.
    writeColor_[c] = static_cast<std::int8_t>(ch == U' ' || !showColors ? kKeepColor : cell.color & 0x0F);
    repeatable_[c] = ch < 0x80;
    nextChanged_[c] = changed[c] ? static_cast<std::uint8_t>(column) : nextChanged_[c + 1];
    const bool alike = column < lastWritable && looksSame(cell, screen.at(row, column + 1), showColors);
    sameRun_[c] = column > lastWritable ? 0 : alike ? static_cast<std::uint8_t>(sameRun_[c + 1] + 1) : 1;
    const std::uint8_t behind = changed[c + 1] ? static_cast<std::uint8_t>(column + 1) : 0;
    lastChangedAlike_[c] = !alike ? 0 : lastChangedAlike_[c + 1] != 0 ? lastChangedAlike_[c + 1] : behind;
    blankToEnd_[c] = blank && blankToEnd_[c + 1];
    const std::uint8_t further =
        column < Screen::kColumns && screen.at(row, column + 1).ch == U' ' ? lastChangedBlank_[c + 1] : 0;
    lastChangedBlank_[c] = !blank ? 0 : further != 0 ? further : changed[c] ? static_cast<std::uint8_t>(column) : 0;
  }
}

void RowPlan::addLive(int pen) {
  auto& slot = slots_[static_cast<std::size_t>(pen)];
  if (slot >= 0) return;
  slot = static_cast<std::int8_t>(liveCount_);
  live_[static_cast<std::size_t>(liveCount_++)] = static_cast<std::int8_t>(pen);
}

// Column by column, each pen in force there: write the cell, repeat it over
// the run of alike cells, erase the blanks (to their last changed one), or,
// where the cell already shows right, move on to the next changed cell.
// Behind the last column of the row above, the first cell is written as it
// wraps in, with the pen `now`.
void RowPlan::search(int start, int now, bool wrapIn) {
  if (wrapIn) writeFrom(1, now, 0, true);
  for (int column = start; column <= planEnd_; ++column) {
    for (int i = 0; i < liveCount_; ++i) {
      const int pen = live_[static_cast<std::size_t>(i)];
      const Step& here = at(column, pen);
      if (here.cost >= kNever) continue;
      const int cost = here.cost;
      const int next = column <= Screen::kColumns ? nextChanged_[static_cast<std::size_t>(column)] : 0;
      if (next == 0) {
        finish(cost, column, pen, Op::None, 0);
        continue;
      }
      // A cell that shows right is moved over or written over (on a tie the move).
      if (next > column) relax(next, pen, cost + skipCost(column, next), column, pen, Op::Skip, 0);
      writeFrom(column, pen, cost, false);
      if (next == column) eraseFrom(column, pen, cost);
    }
  }
}

// The plan, from its end back to its start, then sent in order.
void RowPlan::send(std::string& out, Cursor& cursor, Pen& pen, int columns) const {
  struct PlannedStep {
    Step step;
    int to;  // the column it leads to; past the row for its end
  };
  std::array<PlannedStep, 2 * kPlanColumns> steps;
  int count = 0;
  int to = Screen::kColumns + 2;  // the end of the row
  Step back = done_;
  for (;;) {
    steps[static_cast<std::size_t>(count++)] = PlannedStep{back, to};
    if (back.op == Op::Arrive || back.op == Op::WrapIn || back.op == Op::WrapInRepeat) break;
    to = back.from;
    back = at(back.from, back.fromPen);
  }
  const CursorMoves& moves = abilities_.moves;
  while (count > 0) {
    const auto& [s, column] = steps[static_cast<std::size_t>(--count)];
    switch (s.op) {
      case Op::Arrive:
        moves.append(out, cursor, row_, s.arg);
        break;
      case Op::WrapIn:
      case Op::WrapInRepeat:
        cursor = {row_, 1};
        [[fallthrough]];
      case Op::Write:
      case Op::Repeat: {
        const Cell& cell = screen_.at(row_, s.from);
        const char32_t ch = sendable(cell.ch);
        if (ch != U' ' && abilities_.showColors) abilities_.colors.append(out, pen, cell.color & 0x0F);
        if (ch < 0x80) {
          out += static_cast<char>(ch);
        } else {
          appendUtf8(out, ch);
        }
        const int cells = s.op == Op::Write || s.op == Op::WrapIn ? 1 : s.arg;
        if (cells > 1) abilities_.repeat.append(out, cells);
        wroteCells(cursor, s.from + cells - 1, columns);
        break;
      }
      case Op::Erase:
        if (s.arg == 0) {
          out += abilities_.eraseLine;
        } else {
          abilities_.eraseCharacters.append(out, s.arg);
        }
        if (column <= Screen::kColumns) moves.append(out, cursor, row_, column);
        break;
      case Op::Skip:
        moves.append(out, cursor, row_, column);
        break;
      case Op::None:
        break;
    }
  }
}

// Where the cursor stands after a write that ended at `column`.
void RowPlan::wroteCells(Cursor& cursor, int column, int columns) const {
  cursor.row = row_;
  if (column < Screen::kColumns || columns > Screen::kColumns) {
    cursor.column = column + 1;
  } else if (!abilities_.autoMargins) {
    cursor.column = Screen::kColumns;  // it stays on the last column
  } else if (abilities_.newlineGlitch) {
    cursor.column = Cursor::kPendingWrap;  // the next character goes to the next row
  } else {
    cursor = {row_ + 1, 1};  // already on the next row (the last cell of the last row is never written)
  }
}

}  // namespace console
