// The screen model drawn as SVG. Text goes in runs of one colour, each
// stretched to exactly its cells' width; box characters become paths, so
// the frame joins up the same in every viewer.
#include "svg_picture.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "console/text.h"
#include "console/vocabulary.h"

namespace tools {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kMargin = 10;
constexpr int kBaseline = 15;  // from the top of the cell
constexpr int kFontSize = 16;
constexpr int kLineGap = 2;    // from the cell's middle to each of a double line's two strokes

// The 16 text colours as the PC's text mode shows them.
constexpr std::array<const char*, console::color::kCount> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Which way a box character's double lines leave the cell's middle.
struct Arms {
  bool left, right, up, down;
};

struct BoxCharacter {
  unsigned char code;
  Arms arms;
};

constexpr std::array<BoxCharacter, 11> kBoxCharacters = {{
    {console::box::kHorizontal, {true, true, false, false}},
    {console::box::kVertical, {false, false, true, true}},
    {console::box::kDownRight, {false, true, false, true}},
    {console::box::kDownLeft, {true, false, false, true}},
    {console::box::kUpRight, {false, true, true, false}},
    {console::box::kUpLeft, {true, false, true, false}},
    {console::box::kTeeDown, {true, true, false, true}},
    {console::box::kTeeUp, {true, true, true, false}},
    {console::box::kTeeRight, {false, true, true, true}},
    {console::box::kTeeLeft, {true, false, true, true}},
    {console::box::kCross, {true, true, true, true}},
}};

std::optional<Arms> armsOf(char32_t ch) {
  for (const BoxCharacter& box : kBoxCharacters) {
    if (console::cp437ToUnicode(box.code) == ch) return box.arms;
  }
  return std::nullopt;
}

std::string number(int value) { return std::to_string(value); }

// The strokes of one box character, as path commands. Each arm is two
// strokes; where they meet another arm's, the inner stroke stops at the
// other's inner stroke and the outer one runs on to the other's outer one,
// so corners, tees and crosses join as on a terminal.
std::string boxStrokes(const Arms& a, int left, int top) {
  const int cx = left + kCellWidth / 2;
  const int cy = top + kCellHeight / 2;
  const int right = left + kCellWidth;
  const int bottom = top + kCellHeight;
  const int g = kLineGap;
  std::string d;
  const auto horizontal = [&](int y, int x1, int x2) { d += "M" + number(x1) + " " + number(y) + "H" + number(x2); };
  const auto vertical = [&](int x, int y1, int y2) { d += "M" + number(x) + " " + number(y1) + "V" + number(y2); };
  // Where the upper (y - g) and lower (y + g) strokes of a horizontal arm stop near the middle.
  const int upperNear = a.up ? g : a.down ? -g : 0;
  const int lowerNear = a.down ? g : a.up ? -g : 0;
  if (a.right) {
    horizontal(cy - g, cx + upperNear, right);
    horizontal(cy + g, cx + lowerNear, right);
  }
  if (a.left) {
    horizontal(cy - g, left, cx - upperNear);
    horizontal(cy + g, left, cx - lowerNear);
  }
  // The same for the left (x - g) and right (x + g) strokes of a vertical arm.
  const int leftNear = a.left ? g : a.right ? -g : 0;
  const int rightNear = a.right ? g : a.left ? -g : 0;
  if (a.down) {
    vertical(cx - g, cy + leftNear, bottom);
    vertical(cx + g, cy + rightNear, bottom);
  }
  if (a.up) {
    vertical(cx - g, top, cy - leftNear);
    vertical(cx + g, top, cy - rightNear);
  }
  return d;
}

void appendEscaped(std::string& out, char32_t ch) {
  switch (ch) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: console::appendUtf8(out, ch);
  }
}

// One row's text: runs of cells of one colour that are neither blank at
// their ends nor box characters.
void appendRowText(std::string& out, const console::Screen& screen, int row) {
  int column = 1;
  while (column <= console::Screen::kColumns) {
    const console::Cell& first = screen.at(row, column);
    if (first.ch == U' ' || armsOf(first.ch)) {
      ++column;
      continue;
    }
    int end = column;  // one past the run's last printed cell
    for (int c = column; c <= console::Screen::kColumns; ++c) {
      const console::Cell& cell = screen.at(row, c);
      if (armsOf(cell.ch)) break;
      if (cell.ch != U' ') {
        if (cell.color != first.color) break;
        end = c + 1;
      }
    }
    std::string text;
    for (int c = column; c < end; ++c) appendEscaped(text, screen.at(row, c).ch);
    const int x = kMargin + (column - 1) * kCellWidth;
    const int y = kMargin + (row - 1) * kCellHeight + kBaseline;
    out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" fill=\"" + kPalette[first.color & 15] +
           "\" textLength=\"" + number((end - column) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\">" +
           text + "</text>\n";
    column = end;
  }
}

}  // namespace

std::string svgPicture(const console::Screen& screen, const std::string& title) {
  const int width = 2 * kMargin + console::Screen::kColumns * kCellWidth;
  const int height = 2 * kMargin + screen.rows() * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
                    number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
                    "\" xml:space=\"preserve\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" "
                    "font-size=\"" + number(kFontSize) + "\">\n";
  out += "<title>";
  for (const char c : title) appendEscaped(out, static_cast<unsigned char>(c));
  out += "</title>\n<rect width=\"100%\" height=\"100%\" rx=\"6\" fill=\"#000000\"/>\n";

  std::map<int, std::string> strokesByColor;  // ordered, so the same screen gives the same bytes
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= console::Screen::kColumns; ++column) {
      const console::Cell& cell = screen.at(row, column);
      if (const std::optional<Arms> arms = armsOf(cell.ch)) {
        strokesByColor[cell.color & 15] +=
            boxStrokes(*arms, kMargin + (column - 1) * kCellWidth, kMargin + (row - 1) * kCellHeight);
      }
    }
  }
  for (const auto& [color, d] : strokesByColor) {
    out += "<path fill=\"none\" stroke=\"" + std::string(kPalette[color]) +
           "\" stroke-width=\"1.5\" stroke-linecap=\"square\" d=\"" + d + "\"/>\n";
  }
  for (int row = 1; row <= screen.rows(); ++row) appendRowText(out, screen, row);
  out += "</svg>\n";
  return out;
}

}  // namespace tools
