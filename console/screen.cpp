// Writing into the grid of cells. A text is cut at column 80 (nothing wraps
// and nothing scrolls), and only a cell that really changes bumps the
// revision, so a display can tell from it alone that it has nothing to send.
#include "screen.h"

#include <algorithm>

#include "text.h"

namespace console {

bool Screen::selectMode(std::string_view mode) {
  if (mode == "1") {
    rows_ = 30;
  } else if (mode == "2") {
    rows_ = 25;
  } else {
    return false;
  }
  clear();
  return true;
}

void Screen::clear() {
  cells_.fill(Cell{});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++revision_;
}

void Screen::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, kColumns + 1);
}

void Screen::setColor(int color) { color_ = static_cast<std::uint8_t>(color & 0x0F); }

void Screen::writeText(std::string_view text, bool lineEnd) {
  for (const char byte : text) {
    if (cursorColumn_ > kColumns) break;
    Cell& cell = cells_[index(cursorRow_, cursorColumn_)];
    const Cell next{cp437ToUnicode(static_cast<unsigned char>(byte)), color_};
    if (cell != next) {
      cell = next;
      ++revision_;
    }
    ++cursorColumn_;
  }
  if (lineEnd) {
    cursorColumn_ = 1;
    cursorRow_ = std::min(cursorRow_ + 1, rows_);
  }
}

std::string Screen::text(int row, int first, int last) const {
  std::string out;
  for (int column = first; column <= last; ++column) appendUtf8(out, at(row, column).ch);
  return out;
}

std::string Screen::rowText(int row) const { return text(row, 1, kColumns); }

}  // namespace console
