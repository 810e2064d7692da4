// The screen model: what the programs draw into. A grid of cells, each a
// character and a colour, with a cursor and a current colour. The real
// terminal shows this model; tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

struct Cell {
  char32_t ch = U' ';
  std::uint8_t color = 7;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 30;

  // "1": 80 by 30; "2": 80 by 25; any other text changes nothing. A change
  // of mode clears the screen. Returns whether the mode was set.
  bool selectMode(std::string_view mode);
  // All cells blank, cursor at row 1, column 1.
  void clear();
  // 1-based; positions off the screen are clamped onto it.
  void moveCursor(int row, int column);
  // Foreground colour 0 to 15 until the next call; the background is black.
  void setColor(int color);
  // Code page 437 text at the cursor in the current colour. What would run
  // past column 80 is cut off: nothing wraps and nothing scrolls. With a line
  // end the cursor goes to column 1 of the next row (it stays on the last
  // row); otherwise it stays behind the text.
  void writeText(std::string_view text, bool lineEnd);

  int rows() const { return rows_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int color() const { return color_; }
  // 1-based cell; rows up to kMaxRows are always addressable (blank below the mode's rows).
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // A row's characters as UTF-8, trailing blanks kept.
  std::string rowText(int row) const;
  // The characters of columns first to last of a row as UTF-8.
  std::string text(int row, int first, int last) const;
  // Bumped by every write that changes a cell, so a display can tell when
  // there is nothing to show.
  std::uint64_t revision() const { return revision_; }
  // The revision of the last change to a row (1-based): a display compares
  // only the rows changed since the revision it last showed.
  std::uint64_t rowRevision(int row) const { return rowRevisions_[static_cast<std::size_t>(row - 1)]; }

 private:
  static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }

  std::array<Cell, kColumns * kMaxRows> cells_{};
  std::array<std::uint64_t, kMaxRows> rowRevisions_{};
  int rows_ = 25;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint8_t color_ = 7;
  std::uint64_t revision_ = 0;
};

}  // namespace console
