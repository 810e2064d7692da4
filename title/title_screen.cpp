// The title screen. The leading blanks are part of the texts.
#include "title_screen.h"

#include <array>

namespace title {
namespace {

struct Line {
  int row;
  int color;
  std::string_view text;
};

using namespace console::color;

constexpr int kColumn = 25;

constexpr std::array<Line, 5> kLines = {{
    {8, kLightGreen, "     KESTRAVO SOFTWARE INC."},
    {9, kLightGreen, "           presents:"},
    {12, kLightCyan, "         VORNAL KEEPER"},
    {13, kLightCyan, "             v1.01"},
    {22, kBrightWhite, "   Press any key to continue"},
}};

}  // namespace

int titleScreen(console::Console& console, std::string_view commandLine) {
  if (commandLine != console::launch::kTitleToken) {
    console.writeText(console::launch::kRefusal, true);
    return 0;
  }
  console.clearScreen();
  for (const Line& line : kLines) {
    console.setColor(line.color);
    console.moveCursor(line.row, kColumn);
    console.writeText(line.text, true);
  }
  try {
    console.readKey();
  } catch (const console::InputClosed&) {
    // The terminal went away: there is nothing to save, the program just ends.
  }
  return 0;
}

}  // namespace title
