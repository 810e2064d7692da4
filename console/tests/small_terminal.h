// A small terminal for the painter's tests: it reads the bytes the painter
// sends to the test terminals (terminals.h) the way those terminals do,
// cursor, wrap at the right margin, erases and colours included, so that a
// test can check what a screen shows after them. A byte it does not know
// is an error, never skipped. A test may also set it to any "before" and
// check the painter's account of where its cursor and colour are.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/painter.h"
#include "console/screen.h"

namespace console::testing_terminals {

class SmallTerminal {
 public:
  struct Shown {
    char32_t ch = U' ';
    int foreground = -1;  // -1: the default
    int background = -1;
    bool bold = false;
  };

  // `vt52Addressing`: the cursor address "ESC Y row column" and the column
  // address "ESC X column", each as a character from the blank on.
  SmallTerminal(int rows, const TerminalStrings& strings, bool vt52Addressing = false)
      : rows_(rows), strings_(strings), vt52_(vt52Addressing), cells_(static_cast<std::size_t>(rows * kColumns)) {}

  // Reads the bytes; the first thing it did not understand, or empty.
  std::string feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && error_.empty()) i = step(bytes, i);
    return error_;
  }

  // The terminal before an update, as the painter is told it is: the
  // cells of `screen` in this terminal's colours (junk where `screen` is
  // null: nothing is known), the cursor where it is known (elsewhere in the
  // middle of the screen, where no plan may count on it), and the
  // rendition of `pen`, its colour any where the pen has none.
  void show(const Screen* screen, const Cursor& cursor, const Pen& pen, bool showColors) {
    const bool colored = showColors && strings_.colors > 0;
    const int background = colored ? 0 : -1;
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        Shown& shown = cell(row - 1, column - 1);
        if (screen == nullptr) {
          shown = {U'#', colored ? 3 : -1, colored ? 5 : -1, true};
          continue;
        }
        const Cell& want = screen->at(row, column);
        const TerminalColor color = terminalColorOf(want.color & 0x0F, strings_.colors, showColors);
        const bool blank = want.ch == U' ';
        shown = {want.ch < 0x20 ? U'?' : want.ch, blank ? -1 : color.number, background, !blank && color.bold};
      }
    }
    const bool known = cursor.row >= 1 && cursor.column != Cursor::kUnknown;
    row_ = known ? cursor.row - 1 : rows_ / 2;
    pending_ = known && cursor.column == Cursor::kPendingWrap;
    column_ = !known ? kColumns / 2 : pending_ ? kColumns - 1 : cursor.column - 1;
    const int anyColor = colored ? 6 : -1;  // where colours are shown, one no plan may count on
    foreground_ = pen.color >= 0 ? terminalColorOf(pen.color, strings_.colors, showColors).number : anyColor;
    background_ = background;
    bold_ = pen.bold;
  }

  // Whether the painter's account of the terminal after an update is true:
  // where it says the cursor stands, and the colour in force.
  std::string agreesWith(const Cursor& cursor, const Pen& pen, bool showColors) const {
    if (cursor.row >= 1) {
      const bool pending = cursor.column == Cursor::kPendingWrap;
      const int column = pending ? kColumns - 1 : cursor.column - 1;
      if (cursor.column != Cursor::kUnknown && (row_ != cursor.row - 1 || column_ != column || pending_ != pending)) {
        return "the cursor is at row " + std::to_string(row_ + 1) + ", column " + std::to_string(column_ + 1) +
               (pending_ ? " (wrap pending)" : "") + ", the painter says row " + std::to_string(cursor.row) +
               ", column " + std::to_string(cursor.column);
      }
    }
    if (bold_ != pen.bold) return std::string("bold is ") + (bold_ ? "on" : "off") + ", the painter says otherwise";
    if (pen.color >= 0 && foreground_ != terminalColorOf(pen.color, strings_.colors, showColors).number) {
      return "the foreground is " + std::to_string(foreground_) + ", the painter says colour " +
             std::to_string(pen.color);
    }
    if (showColors && strings_.colors > 0 && background_ != 0) return "the background is no longer black";
    return {};
  }

  // Every attribute off, the colours the terminal's own.
  bool showsNormalAttributes() const { return foreground_ == -1 && background_ == -1 && !bold_; }

  const Shown& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }

  // Whether the cell shows what the screen model's cell is: its character,
  // and unless a blank its colour as the terminal shows the game's colours;
  // a blank shows only its background, black where colours are shown.
  std::string mismatch(const Screen& screen, bool showColors) const {
    // Where writing the last cell would scroll, it is never written.
    const bool lastCellScrolls = strings_.autoMargins && !strings_.newlineGlitch;
    for (int row = 1; row <= rows_ && row <= screen.rows(); ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (lastCellScrolls && row == rows_ && column == kColumns) continue;
        const Cell& want = screen.at(row, column);
        const Shown& got = at(row, column);
        const bool colored = showColors && strings_.colors > 0;
        const TerminalColor color = terminalColorOf(want.color & 0x0F, strings_.colors, showColors);
        bool same = got.ch == (want.ch < 0x20 ? U'?' : want.ch);
        // Without background colour erase a clear leaves the default background.
        if (colored) same = same && (got.background == 0 || (!strings_.backColorErase && got.background == -1));
        if (want.ch != U' ') same = same && got.foreground == color.number && got.bold == color.bold;
        if (!same) {
          return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": shows U+" +
                 std::to_string(static_cast<unsigned>(got.ch)) + " in " + std::to_string(got.foreground) + "/" +
                 std::to_string(got.background) + (got.bold ? " bold" : "") + ", wanted U+" +
                 std::to_string(static_cast<unsigned>(want.ch)) + " in colour " + std::to_string(want.color);
        }
      }
    }
    return {};
  }

 private:
  static constexpr int kColumns = Screen::kColumns;

  Shown& cell(int row, int column) { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }

  void fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
  }

  void print(char32_t ch) {
    if (pending_) {
      pending_ = false;
      newRow();
      column_ = 0;
    }
    cell(row_, column_) = {ch, foreground_, background_, bold_};
    last_ = ch;
    if (column_ < kColumns - 1) {
      ++column_;
    } else if (!strings_.autoMargins) {
      // stays on the last column
    } else if (strings_.newlineGlitch) {
      pending_ = true;
    } else {
      newRow();
      column_ = 0;
    }
  }

  void newRow() {
    if (row_ == rows_ - 1) {
      fail("the screen scrolled");
      return;
    }
    ++row_;
  }

  void erase(int column, int count) {
    const int background = strings_.backColorErase ? background_ : -1;
    for (int c = column; c < column + count && c < kColumns; ++c) cell(row_, c) = {U' ', -1, background, false};
  }

  std::size_t step(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) return escape(bytes, i + 1);
    if (byte == '\r') {
      column_ = 0;
      pending_ = false;
    } else if (byte == '\n') {
      pending_ = false;
      newRow();
    } else if (byte == '\b') {
      pending_ = false;
      if (column_ > 0) --column_;
    } else if (byte == 0x0F) {
      // shift in: the normal character set, which it always is
    } else if (byte < 0x20) {
      fail("control byte " + std::to_string(byte));
    } else {
      return utf8(bytes, i);
    }
    return i + 1;
  }

  std::size_t utf8(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > bytes.size()) {
      fail("a character cut short");
      return bytes.size();
    }
    char32_t ch = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    print(ch);
    return i + length;
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size()) {
      fail("an escape at the end");
      return i;
    }
    const char kind = bytes[i];
    if (kind == '[') return csi(bytes, i + 1);
    if (kind == '(') return i + 2;  // the character set: always the normal one
    if (kind == 'M') {              // reverse index: a row up
      pending_ = false;
      if (row_ == 0) fail("a reverse index on the top row scrolls");
      row_ = row_ > 0 ? row_ - 1 : 0;
      return i + 1;
    }
    if (vt52_ && kind == 'Y' && i + 2 < bytes.size()) {
      row_ = bytes[i + 1] - ' ';
      column_ = bytes[i + 2] - ' ';
      pending_ = false;
      return i + 3;
    }
    if (vt52_ && kind == 'X' && i + 1 < bytes.size()) {
      column_ = bytes[i + 1] - ' ';
      pending_ = false;
      return i + 2;
    }
    fail(std::string("ESC ") + kind);
    return i + 1;
  }

  std::size_t csi(std::string_view bytes, std::size_t i) {
    std::vector<int> parameters(1, -1);
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        parameters.push_back(-1);
      } else {
        int& p = parameters.back();
        p = (p < 0 ? 0 : p * 10) + (bytes[i] - '0');
      }
      ++i;
    }
    if (i >= bytes.size()) {
      fail("a sequence cut short");
      return i;
    }
    const char final = bytes[i];
    const auto number = [&](std::size_t k) { return k < parameters.size() && parameters[k] > 0 ? parameters[k] : 1; };
    const auto clampRow = [this](int r) { return r < 0 ? 0 : r >= rows_ ? rows_ - 1 : r; };
    const auto clampColumn = [](int c) { return c < 0 ? 0 : c >= kColumns ? kColumns - 1 : c; };
    if (final != 'm' && final != 'b') pending_ = false;
    switch (final) {
      case 'H': row_ = clampRow(number(0) - 1); column_ = clampColumn(number(1) - 1); break;
      case 'G': column_ = clampColumn(number(0) - 1); break;
      case 'd': row_ = clampRow(number(0) - 1); break;
      case 'C': column_ = clampColumn(column_ + number(0)); break;
      case 'D': column_ = clampColumn(column_ - number(0)); break;
      case 'A': row_ = clampRow(row_ - number(0)); break;
      case 'B': row_ = clampRow(row_ + number(0)); break;
      case 'X': erase(column_, number(0)); break;
      case 'K':
        if (parameters[0] > 0) fail("an erase of the line other than to its end");
        erase(column_, kColumns);
        break;
      case 'J':
        for (int r = 0; r < rows_; ++r) {
          row_ = r;
          erase(0, kColumns);
        }
        row_ = column_ = 0;  // both of the clears here home the cursor first
        break;
      case 'b':
        // rep names its character in one byte: terminals that take it so
        // (tmux, for one) repeat nothing else.
        if (last_ >= 0x80) fail("a repeat of a character beyond ASCII");
        for (int n = number(0); n > 0; --n) print(last_);
        break;
      case 'm':
        for (const int p : parameters) color(p < 0 ? 0 : p);
        break;
      default: fail(std::string("CSI ") + final);
    }
    return i + 1;
  }

  void color(int p) {
    if (p == 0) {
      foreground_ = background_ = -1;
      bold_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = p - 30;
    } else if (p >= 90 && p <= 97) {
      foreground_ = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      background_ = p - 40;
    } else {
      fail("SGR " + std::to_string(p));
    }
  }

  int rows_;
  TerminalStrings strings_;
  bool vt52_;
  std::vector<Shown> cells_;
  std::string error_;
  int row_ = 0;
  int column_ = 0;
  bool pending_ = false;
  char32_t last_ = U' ';
  int foreground_ = -1;
  int background_ = -1;
  bool bold_ = false;
};

}  // namespace console::testing_terminals
