// The launcher's screens, in the style of the game: a double-line frame on
// rows 1 to 23, a yellow heading, light-cyan choices, light-red messages and
// "PRESS ANY KEY" in bright white.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace zuvav::screens {

// A line of text on a screen, with its colour.
struct Line {
  int color;
  std::string text;
};

inline constexpr int kFirstColumn = 3;
inline constexpr int kLastColumn = 77;
inline constexpr int kTextColumn = 6;  // where the lines inside the frame start
inline constexpr int kTextWidth = 69;  // columns 6 to 74
inline constexpr int kLastRow = 23;

// Clears the screen and draws the frame with the heading on row 2, centred,
// above a rule on row 3.
void drawPage(console::Console& console, std::string_view heading);
// Text at a row and column in a colour.
void writeAt(console::Console& console, int row, int column, int color, std::string_view text);
// Text centred between the frame's sides.
void writeCentered(console::Console& console, int row, int color, std::string_view text);
// Blanks the inside of the frame on one row.
void blankRow(console::Console& console, int row);
// "PRESS ANY KEY" at the row, centred, then one key.
char pressAnyKey(console::Console& console, int row);

// Lines one under the other from the row, at the text column.
void showLines(console::Console& console, int row, const std::vector<Line>& lines);
// A message from outside (a program's standard error, a path) as at most
// `maxLines` screen lines in the colour.
std::vector<Line> messageLines(std::string_view text, int color, int maxLines);

// The text padded with blanks on the right (left-aligned) or on the left
// (right-aligned) to the width; longer text stays as it is.
std::string leftAligned(std::string text, std::size_t width);
std::string rightAligned(const std::string& text, std::size_t width);
// A message at most `rows` lines long from the row, wrapped to the frame,
// in the colour; outside text made printable as below.
void showMessage(console::Console& console, int row, int rows, int color, std::string_view message);

// Text from outside as the screen can show it: control characters made
// visible as console::visible() shows them (ESC as ^[, a lone 0x9b as
// \x9b), every other character beyond ASCII as '?', so a message from
// outside never sends control bytes.
std::string printable(std::string_view text);
// Splits text into lines of at most `width` characters, at line feeds, and
// at blanks where it can.
std::vector<std::string> wrap(std::string_view text, std::size_t width);

}  // namespace zuvav::screens
