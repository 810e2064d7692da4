// Drawing the launcher's screens.
#include "screens.h"

#include <algorithm>

#include "console/vocabulary.h"
#include "console/text.h"

namespace zuvav::screens {
namespace {

using namespace console::box;

// The columns between the two sides: 77 - 3 - 1 = 73. With its two ends a frame row is 75 wide.
constexpr int kInnerWidth = kLastColumn - kFirstColumn - 1;

std::string run(int code, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += console::charFromCode(code);
  return text;
}

std::string frameRow(int left, int fill, int right) {
  return console::charFromCode(left) + run(fill, kInnerWidth) + console::charFromCode(right);
}

}  // namespace

void drawPage(console::Console& console, std::string_view heading) {
  console.setColor(console::color::kLightGrey);
  console.clearScreen();
  const std::string side = console::charFromCode(kVertical);
  const std::string inside = side + std::string(kInnerWidth, ' ') + side;
  writeAt(console, 1, kFirstColumn, console::color::kLightGrey, frameRow(kDownRight, kHorizontal, kDownLeft));
  // Rows 2 to 22 get blanks between the sides. The rule on row 3 and the heading on row 2 are
  // written over them, so both must come after this loop.
  for (int row = 2; row < kLastRow; ++row) writeAt(console, row, kFirstColumn, console::color::kLightGrey, inside);
  writeAt(console, 3, kFirstColumn, console::color::kLightGrey, frameRow(kTeeRight, kHorizontal, kTeeLeft));
  writeAt(console, kLastRow, kFirstColumn, console::color::kLightGrey, frameRow(kUpRight, kHorizontal, kUpLeft));
  writeCentered(console, 2, console::color::kYellow, heading);
}

void writeAt(console::Console& console, int row, int column, int color, std::string_view text) {
  console.setColor(color);
  console.moveCursor(row, column);
  console.writeText(text);
}

void writeCentered(console::Console& console, int row, int color, std::string_view text) {
  // Longer text loses its end, which also keeps the column below from falling left of the frame's
  // inside.
  const std::string_view shown = text.substr(0, kInnerWidth);
  // For the 13 characters of "PRESS ANY KEY": 3 + 1 + (73 - 13) / 2 = column 34. An odd blank left
  // over goes to the right.
  const int column = kFirstColumn + 1 + (kInnerWidth - static_cast<int>(shown.size())) / 2;
  writeAt(console, row, column, color, shown);
}

// Starts one column inside the frame and is exactly as wide as the inside, so the two sides stay.
void blankRow(console::Console& console, int row) { writeAt(console, row, kFirstColumn + 1, console::color::kBrightWhite, std::string(kInnerWidth, ' ')); }

char pressAnyKey(console::Console& console, int row) {
  writeCentered(console, row, console::color::kBrightWhite, "PRESS ANY KEY");
  return console.readKey();
}

void showLines(console::Console& console, int row, const std::vector<Line>& lines) {
  for (const Line& line : lines) writeAt(console, row++, kTextColumn, line.color, line.text);
}

std::vector<Line> messageLines(std::string_view text, int color, int maxLines) {
  std::vector<Line> lines;
  // Made printable before wrapping, because that can lengthen the text (ESC becomes the two
  // characters ^[) and the width must hold for what is shown.
  for (const std::string& part : wrap(printable(text), kTextWidth)) {
    if (static_cast<int>(lines.size()) == maxLines) break;
    lines.push_back({color, part});
  }
  return lines;
}

std::string leftAligned(std::string text, std::size_t width) {
  // The max() keeps resize() from cutting text that is already wider than the column.
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void showMessage(console::Console& console, int row, int rows, int color, std::string_view message) {
  // Wrapped before printable(), so that wrap() gets the line feeds a caller put in to start a new
  // row.
  for (const std::string& part : wrap(message, kTextWidth)) {
    if (rows-- == 0) break;
    writeAt(console, row++, kTextColumn, color, printable(part));
  }
}

// The screen's texts are code page 437 bytes: of outside text it shows ASCII,
// each other character as one '?'.
std::string printable(std::string_view text) {
  const std::string safe = console::visible(text);
  std::string shown;
  for (const char c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 to 0xBF match neither branch: a two-byte UTF-8 character such as C3 A9 gives a
    // single '?'.
    if (byte < 0x80) {
      shown += c;
    } else if (byte >= 0xC0) {
      shown += '?';  // the first byte of a character beyond ASCII; the others are dropped
    }
  }
  return shown;
}

// The width must be at least 1, since each pass has to take something off the text to come to an
// end.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // The part before the first line feed is wrapped by itself, the rest by recursion. An empty part
  // yields no line, so two line feeds in a row leave no blank row.
  if (const std::size_t newline = text.find('\n'); newline != std::string_view::npos) {
    lines = wrap(text.substr(0, newline), width);
    for (std::string& line : wrap(text.substr(newline + 1), width)) lines.push_back(std::move(line));
    return lines;
  }
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t cut = std::min(width, text.size());
    if (cut < text.size()) {
      // Looks one character past the width, so that a word ending exactly there stays whole: "IRON
      // MACE SOLD" at width 9 finds the blank at 9 and gives "IRON MACE". A word longer than the
      // width has no blank to find and is cut at the width.
      const std::size_t blank = text.substr(0, cut + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) cut = blank;
    }
    std::string_view line = text.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    // The blank at the cut stays in the text and is skipped at the start of the next pass.
    text.remove_prefix(cut);
  }
  return lines;
}
}  // namespace zuvav::screens
