// The painter's rules: which cells to send, how to get the cursor there
// and which colour strings go before them.
#include "painter.h"

#include <algorithm>

#include "terminfo_format.h"
#include "text.h"

namespace console {
namespace {

// The game's colour numbers are the standard text colours (1 blue, 4 red,
// ...), whose order differs from the ANSI order terminals use.
constexpr std::array<int, 8> kAnsiOfText = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kAnsiBlack = 0;

// The cursor address of xterm and the ANSI terminals. Most of a full frame's
// jumps go through it, and formatting it directly costs a tenth of the expander.
constexpr std::string_view kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";

void appendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
}

// A character as the terminal is sent it: nothing below 32, which would be
// a control code.
char32_t sendable(char32_t ch) { return ch < 0x20 ? U'?' : ch; }

std::size_t utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3; }

}  // namespace

TerminalColor terminalColorOf(int color, int terminalColors, bool showColors) {
  if (!showColors) return {};
  const bool bright = color >= 8;
  if (terminalColors <= 0) return {-1, bright};
  const int base = kAnsiOfText[static_cast<std::size_t>(color % 8)];
  if (terminalColors >= 16) return {bright ? base + 8 : base, false};
  return {base, bright};
}

bool looksSame(const Cell& a, const Cell& b, bool showColors) {
  return a.ch == b.ch && (a.ch == U' ' || !showColors || a.color == b.color);
}

Painter::Painter(const TerminalStrings& strings, bool showColors)
    : cursorAddress_(withoutPadding(strings.cursorAddress)), showColors_(showColors), shown_(showColors) {
  ansiCursorAddress_ = cursorAddress_ == kAnsiCursorAddress;
  const bool colored = showColors && strings.colors > 0;
  bool colorsMade = colored && !strings.foreground.empty() && !strings.background.empty();
  for (int color = 0; color < 16 && colorsMade; ++color) {
    const TerminalColor shown = terminalColorOf(color, strings.colors, showColors);
    colorsMade = expandTerminfo(strings.foreground, {shown.number}, colors_[static_cast<std::size_t>(color)]);
  }
  if (colorsMade) colorsMade = expandTerminfo(strings.background, {kAnsiBlack}, black_);
  for (int color = 0; color < 16; ++color) {
    bold_[static_cast<std::size_t>(color)] = terminalColorOf(color, strings.colors, showColors).bold;
  }
  boldOn_ = withoutPadding(strings.bold);
  normal_ = withoutPadding(strings.normal);
  clear_ = withoutPadding(strings.clear);
  // Without the newline glitch a write into the last cell scrolls the screen.
  lastCellScrolls_ = strings.autoMargins && !strings.newlineGlitch;
  std::string probe;
  const bool addressable = !cursorAddress_.empty() && expandTerminfo(cursorAddress_, {0, 0}, probe);
  works_ = addressable && !normal_.empty() && (!colored || (colorsMade && !black_.empty()));
  out_.reserve(16384);  // a full frame, so that no update takes memory
  jump_.reserve(64);
}

void Painter::forget() { shown_.forget(); }

std::string_view Painter::handOver() {
  out_ = normal_;
  color_ = -1;
  boldShown_ = false;
  shown_.forget();
  return out_;
}

std::string_view Painter::update(const Screen& screen, int rows, int columns) {
  // The value redraw before every key changes no cell when nothing happened.
  if (shown_.known() && screen.revision() == shownRevision_) return {};
  shownRevision_ = screen.revision();
  out_.clear();
  if (!shown_.known()) {
    // A clear in black; every cell then differs from a blank one. Without a
    // clear every cell is sent, blanks too.
    row_ = column_ = color_ = -1;
    boldShown_ = false;
    out_ += black_;
    if (!clear_.empty()) {
      out_ += clear_;
      shown_.showBlank();
    }
  }
  const int shownRows = std::min(screen.rows(), rows);
  for (int row = 1; row <= shownRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (lastCellScrolls_ && row == rows && column == columns) continue;
      const Cell& cell = screen.at(row, column);
      if (!shown_.takeIfDifferent(row, column, cell)) continue;
      moveTo(screen, row, column);
      if (cell.ch != U' ') paintColor(cell.color & 0x0F);
      appendUtf8(out_, sendable(cell.ch));
      ++column_;
    }
  }
  if (boldShown_) {  // curses believes the attributes normal between updates
    out_ += normal_;
    out_ += black_;  // blanks are written without a colour: the background must stay black
    boldShown_ = false;
    color_ = -1;
  }
  shown_.settle();
  return out_;
}

void Painter::cursorAddress(int row, int column) {
  jump_.clear();
  if (!ansiCursorAddress_) {
    expandTerminfo(cursorAddress_, {row - 1, column - 1}, jump_);
    return;
  }
  jump_ += "\x1b[";
  appendNumber(jump_, row);
  jump_ += ';';
  appendNumber(jump_, column);
  jump_ += 'H';
}

// To the cell at (row, column): nothing when the cursor is there already; a
// short gap on the row is written over with what it shows when that is
// shorter than the jump and needs no colour.
void Painter::moveTo(const Screen& screen, int row, int column) {
  if (row == row_ && column == column_) return;
  cursorAddress(row, column);
  if (row == row_ && column > column_ && column_ > 0) {
    std::size_t gapLength = 0;
    bool sameColor = true;
    for (int c = column_; c < column && sameColor && gapLength < jump_.size(); ++c) {
      const Cell& gap = screen.at(row, c);
      sameColor = gap.ch == U' ' || !showColors_ || (gap.color & 0x0F) == color_;
      gapLength += utf8Length(sendable(gap.ch));
    }
    if (sameColor && gapLength < jump_.size()) {
      for (int c = column_; c < column; ++c) appendUtf8(out_, sendable(screen.at(row, c).ch));
      column_ = column;
      return;
    }
  }
  out_ += jump_;
  row_ = row;
  column_ = column;
}

// The colour of the next character. Where bold stands in for the bright
// half, only the reset of all attributes ends it.
void Painter::paintColor(int color) {
  if (color == color_) return;
  const bool bold = bold_[static_cast<std::size_t>(color)];
  if (boldShown_ && !bold) {
    out_ += normal_;
    boldShown_ = false;
    out_ += black_;
  }
  if (bold && !boldShown_ && !boldOn_.empty()) {
    out_ += boldOn_;
    boldShown_ = true;
  }
  out_ += colors_[static_cast<std::size_t>(color)];
  color_ = color;
}

}  // namespace console
