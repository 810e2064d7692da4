// The plan of one row: the fewest bytes that make its changed cells show
// what they should, from where the cursor stands and the colour in force.
// A shortest path over the row's columns, each with the colour in force: at
// each, write the cell, repeat it over the run of alike cells, erase blanks,
// or, where the cell already shows right, move on to the next changed one.
// A plan is made for one row of one update and lives on the stack; nothing
// of it is kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen.h"
#include "terminal_abilities.h"

namespace console {

class RowPlan {
 public:
  // Indexed by column: 0 is not used, kColumns + 1 is the row's end.
  static constexpr std::size_t kPlanColumns = Screen::kColumns + 2;
  using Changed = std::array<bool, kPlanColumns>;

  // The plan for `row` of `screen`, whose cells marked in `changed` (from
  // `first` to `last`, none behind `lastWritable`) look different on the
  // terminal, from `cursor` and `pen` as they stand.
  RowPlan(const TerminalAbilities& abilities, const Screen& screen, int row, const Changed& changed, int first,
          int last, int lastWritable, const Cursor& cursor, const Pen& pen);

  // Appends the plan's bytes; the cursor and the pen are then where they
  // leave them. `columns` is the terminal's width.
  void send(std::string& out, Cursor& cursor, Pen& pen, int columns) const;

 private:
  static constexpr int kKeepColor = -2;  // a blank, written in the colour in force

  // How the plan reached a column with a pen (or the row's end): from the
  // state at column `from` with pen `fromPen`, by `op`. Left unset until
  // the plan reaches it, so that a plan costs only the columns it spans.
  enum class Op : std::uint8_t { None, Arrive, WrapIn, WrapInRepeat, Write, Repeat, Erase, Skip };
  struct Step {
    int cost;
    std::int16_t from;
    std::int8_t fromPen;
    Op op;
    std::int16_t arg;  // Arrive: the column; Repeat: the cells; Erase: the cells, 0 for the rest of the row
  };

  void findRuns(int start);
  void addLive(int pen);
  void search(int start, int now, bool wrapIn);
  void writeFrom(int column, int pen, int cost, bool wrapIn);
  void eraseFrom(int column, int pen, int cost);
  void relax(int column, int pen, int cost, int from, int fromPen, Op op, int arg);
  void finish(int cost, int from, int fromPen, Op op, int arg);
  int skipCost(int from, int to);
  void wroteCells(Cursor& cursor, int column, int columns) const;
  static Step step(int cost, int from, int fromPen, Op op, int arg);
  std::size_t slot(int pen) const { return static_cast<std::size_t>(slots_[static_cast<std::size_t>(pen)]); }
  Step& at(int column, int pen) { return plan_[static_cast<std::size_t>(column)][slot(pen)]; }
  const Step& at(int column, int pen) const { return plan_[static_cast<std::size_t>(column)][slot(pen)]; }

  const TerminalAbilities& abilities_;
  const Screen& screen_;
  const int row_;
  const Changed& changed_;
  const int lastWritable_;

  // The runs, by column: the first changed cell from here (0 for none),
  // the cells from here alike for a repeat, the last changed cell of that
  // run after here, the last changed cell of the blanks from here, whether
  // only blanks follow; and how each cell is written.
  std::array<std::uint8_t, kPlanColumns> nextChanged_;
  std::array<std::uint8_t, kPlanColumns> sameRun_;
  std::array<std::uint8_t, kPlanColumns> lastChangedAlike_;
  std::array<std::uint8_t, kPlanColumns> lastChangedBlank_;
  std::array<bool, kPlanColumns> blankToEnd_;
  std::array<std::int8_t, kPlanColumns> writeBytes_;  // the bytes of its character
  std::array<std::int8_t, kPlanColumns> writeColor_;  // the colour it is written in
  std::array<bool, kPlanColumns> repeatable_;         // whether rep can repeat its character

  // The pens the plan can have in force: the one now and those of the
  // characters to write, each with its slot in the plan's columns.
  std::array<std::int8_t, ColorStrings::kPens> live_;
  std::array<std::int8_t, ColorStrings::kPens> slots_;
  int liveCount_ = 0;

  std::array<std::array<Step, ColorStrings::kPens>, kPlanColumns> plan_;
  std::array<int, kPlanColumns> jumps_;  // the jump to each column from anywhere on the row, -1 until weighed
  Step done_;
  int planEnd_ = 0;  // the furthest column a step of the plan reached
};

}  // namespace console
