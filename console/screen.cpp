// Writing into the grid of cells. A text is cut at column 80 (nothing wraps
// and nothing scrolls), and only a write that really changes a cell bumps the
// revision and its row's, so a display can tell from them alone what it has
// to send.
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
  rowRevisions_.fill(++revision_);
}

void Screen::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, kColumns + 1);
}

void Screen::setColor(int color) { color_ = static_cast<std::uint8_t>(color & 0x0F); }

// The panels are written again before every key, mostly over the same
// text: the loop only compares, and printable ASCII needs no table.
void Screen::writeText(std::string_view text, bool lineEnd) {
  const auto room = static_cast<std::size_t>(kColumns + 1 - cursorColumn_);
  const std::size_t count = std::min(text.size(), room);
  Cell* cells = &cells_[static_cast<std::size_t>(index(cursorRow_, cursorColumn_))];
  bool changed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const Cell next{byte >= 0x20 && byte < 0x7F ? char32_t{byte} : cp437ToUnicode(byte), color_};
    if (cells[i] != next) {
      cells[i] = next;
      changed = true;
    }
  }
  if (changed) rowRevisions_[static_cast<std::size_t>(cursorRow_ - 1)] = ++revision_;
  cursorColumn_ += static_cast<int>(count);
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
