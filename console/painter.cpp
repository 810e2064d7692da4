// The painter's rules: which rows and cells to send, and what the terminal
// shows after them. Each row's plan is row_plan.h's.
#include "painter.h"

#include <algorithm>

#include "row_plan.h"

namespace console {

Painter::Painter(const TerminalStrings& strings, bool showColors) : abilities_(strings, showColors) {
  works_ = abilities_.moves.addressable() && abilities_.colors.usable();
}

void Painter::handOver(ShownTerminal& shown, std::string& out) const {
  out += abilities_.colors.normal();
  shown.pen = {};
  shown.forget();
}

void Painter::update(ShownTerminal& shown, const Screen& screen, int rows, int columns, std::string& out) const {
  // The value redraw before every key changes no cell when nothing happened.
  if (shown.cells.known() && screen.revision() == shown.revision) return;
  const bool whole = !shown.cells.known();
  bool cleared = false;
  if (whole) {
    // A clear in black; every cell then differs from a blank one. Without a
    // clear every cell is sent, blanks too. Bold stays as it was left.
    shown.cursor = {};
    shown.pen.color = Pen::kNone;
    out += abilities_.colors.background();
    if (!abilities_.clear.empty()) {
      out += abilities_.clear;
      shown.cells.showBlank();
      cleared = true;
      shown.cursor = {1, 1};
    }
  }
  const int shownRows = std::min(screen.rows(), rows);
  for (int row = 1; row <= shownRows; ++row) {
    if (whole || screen.rowRevision(row) > shown.revision) paintRow(shown, screen, row, rows, columns, cleared, out);
  }
  shown.revision = screen.revision();
  abilities_.colors.endUpdate(out, shown.pen);
  shown.cells.settle();
}

// One row: which cells differ, the plan that sends them in the fewest bytes,
// and the plan sent.
void Painter::paintRow(ShownTerminal& shown, const Screen& screen, int row, int rows, int columns, bool cleared,
                       std::string& out) const {
  // Without the newline glitch a write into the last cell scrolls the screen.
  const bool lastCellScrolls =
      abilities_.autoMargins && !abilities_.newlineGlitch && row == rows && columns == Screen::kColumns;
  const int lastWritable = lastCellScrolls ? Screen::kColumns - 1 : Screen::kColumns;
  RowPlan::Changed changed{};
  int first = 0;
  int last = 0;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    // Just cleared, the terminal shows a blank in every cell.
    const Cell& wanted = screen.at(row, column);
    const bool differs =
        column <= lastWritable && (cleared ? wanted.ch != U' ' : shown.cells.differs(row, column, wanted));
    changed[static_cast<std::size_t>(column)] = differs;
    if (differs) {
      if (first == 0) first = column;
      last = column;
    }
  }
  if (first == 0) return;
  const RowPlan plan(abilities_, screen, row, changed, first, last, lastWritable, shown.cursor, shown.pen);
  plan.send(out, shown.cursor, shown.pen, columns);
  for (int column = first; column <= last; ++column) {
    if (changed[static_cast<std::size_t>(column)]) shown.cells.show(row, column, screen.at(row, column));
  }
}

}  // namespace console
