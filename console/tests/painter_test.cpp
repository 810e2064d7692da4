// The painter's bytes, case by case: the screen the terminal shows before,
// the screen after, and exactly what must be sent between them. No
// terminal is needed; the strings are those of real terminfo entries
// (terminals.h).
#include "console/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tests/terminals.h"

namespace console {
namespace {

using testing_terminals::visible;

void write(Screen& s, int row, int column, int color, std::string_view text) {
  s.setColor(color);
  s.moveCursor(row, column);
  s.writeText(text, false);
}

// A few words in four colours, a run of box lines and three neighbours of
// different colours.
void scene(Screen& s) {
  write(s, 2, 3, 14, "HELLO");
  write(s, 4, 1, 11, "\xCD\xCD\xCD");  // ═══
  write(s, 10, 30, 12, "WORLD");
  write(s, 12, 1, 7, "a");
  write(s, 12, 2, 9, "b");
  write(s, 12, 3, 7, "c");
}

// The scene with a few cells changed: next to each other, across gaps
// short and long, and either side of a cell of another colour.
void sceneUpdated(Screen& s) {
  scene(s);
  write(s, 2, 8, 10, "\xCD!");  // right behind HELLO
  write(s, 2, 20, 10, "#");      // a gap of ten blanks before it
  write(s, 10, 30, 12, "w");
  write(s, 10, 32, 12, "r");  // the O between them unchanged
  write(s, 12, 1, 7, "A");
  write(s, 12, 3, 7, "C");  // the b between them in another colour
}

// Cells changed and changed back, and blanks given another colour: the
// revision moves, but no cell shows anything else.
void sceneUndone(Screen& s) {
  scene(s);
  write(s, 4, 2, 11, "X");
  write(s, 4, 2, 11, "\xCD");
  write(s, 6, 1, 14, "     ");
}

struct PaintCase {
  const char* name;
  TerminalStrings terminal;
  void (*before)(Screen&);  // what the terminal shows; null: nothing known yet
  void (*after)(Screen&);
  std::string expected;
  bool showColors = true;
  std::string_view mode = "2";  // the screen's mode: "2" is 80 by 25
  int rows = 25;                // the terminal's size
  int columns = 80;
};

std::string painted(const PaintCase& c) {
  Painter painter(c.terminal, c.showColors);
  EXPECT_TRUE(painter.works());
  Screen screen;
  screen.selectMode(c.mode);
  if (c.before != nullptr) {
    c.before(screen);
    painter.update(screen, c.rows, c.columns);
  }
  Screen next = screen;  // the same revision: only a change of cells may send anything
  c.after(next);
  return std::string(painter.update(next, c.rows, c.columns));
}

TEST(Painter, SendsExactlyTheBytesOfEachChange) {
  const std::vector<PaintCase> cases = {
      {"the first frame: a black clear and every drawn cell", testing_terminals::xterm256(), nullptr, scene,
       "\x1b[40m"       // black background
       "\x1b[H\x1b[2J"  // clear
       "\x1b[2;3H"      // to row 2, column 3
       "\x1b[93m"       // colour 14, yellow
       "HELLO"
       "\x1b[4;1H"  // to row 4, column 1
       "\x1b[96m"   // colour 11, light cyan
       "\xE2\x95\x90"  // ═ U+2550
       "\xE2\x95\x90"
       "\xE2\x95\x90"
       "\x1b[10;30H"  // to row 10, column 30
       "\x1b[91m"     // colour 12, light red
       "WORLD"
       "\x1b[12;1H"  // to row 12, column 1
       "\x1b[37m"    // colour 7, light grey
       "a"
       "\x1b[94m"  // colour 9, light blue
       "b"
       "\x1b[37m"  // colour 7 again
       "c"},
      {"an update: only the changed cells, with the fewest moves and colours", testing_terminals::xterm256(), scene,
       sceneUpdated,
       "\x1b[2;8H"  // to row 2, column 8
       "\x1b[92m"   // colour 10, light green
       "\xE2\x95\x90"  // ═ U+2550
       "!"             // the next cell along: no move, same colour
       "\x1b[2;20H"    // ten blanks are longer than the move
       "#"
       "\x1b[10;30H"  // to row 10, column 30
       "\x1b[91m"     // colour 12, light red
       "w"
       "O"  // the unchanged cell in the colour in force, shorter than a move
       "r"
       "\x1b[12;1H"  // to row 12, column 1
       "\x1b[37m"    // colour 7, light grey
       "A"
       "\x1b[12;3H"  // the b between would need another colour: a move
       "C"},
      {"nothing for a screen unchanged", testing_terminals::xterm256(), scene, [](Screen&) {}, ""},
      {"nothing for cells changed back and blanks in another colour", testing_terminals::xterm256(), scene,
       sceneUndone, ""},
      {"one cell changed", testing_terminals::xterm256(), scene, [](Screen& s) { write(s, 10, 31, 12, "0"); },
       "\x1b[10;31H\x1b[91m0"},
      {"a colour changed and nothing else", testing_terminals::xterm256(), scene,
       [](Screen& s) { write(s, 10, 30, 15, "WORLD"); }, "\x1b[10;30H\x1b[97mWORLD"},
      {"short gaps of blanks written over instead of a move, whatever their colour", testing_terminals::xterm256(),
       scene,
       [](Screen& s) {
         write(s, 12, 5, 12, "x");
         write(s, 12, 8, 12, "y");  // the blanks between are light grey, the colour in force light red
       },
       " \x1b[91mx  y"},  // the cursor stands behind the c
      {"a gap as long as the move: the move", testing_terminals::xterm256(), scene,
       [](Screen& s) {
         write(s, 2, 1, 14, "*");
         write(s, 2, 9, 14, "*");  // seven cells lie between, the move takes six bytes
       },
       "\x1b[2;1H\x1b[93m*\x1b[2;9H*"},
      {"bold for the bright half on eight colours, and normal again after it", testing_terminals::xterm8(), nullptr,
       [](Screen& s) {
         write(s, 1, 1, 14, "Y");
         write(s, 1, 2, 6, "b");
         write(s, 1, 3, 12, "R");
       },
       "\x1b[40m\x1b[H\x1b[2J"
       "\x1b[1;1H"
       "\x1b[1m\x1b[33mY"                    // yellow: bold brown
       "\x1b(B\x1b[m\x1b[40m\x1b[33mb"       // brown: bold off takes every attribute, the black background again
       "\x1b[1m\x1b[31mR"                    // light red: bold red
       "\x1b(B\x1b[m\x1b[40m"},              // the update leaves the attributes normal
      {"no colours: the padding left out, the bright half bold", testing_terminals::vt100(), nullptr,
       [](Screen& s) {
         write(s, 3, 5, 15, "W");
         write(s, 3, 6, 7, "g");
       },
       "\x1b[H\x1b[J\x1b[3;5H\x1b[1mW\x1b[m\x0fg"},
      {"a cursor address of another form, expanded from terminfo", testing_terminals::vt52Like(), scene,
       [](Screen& s) { write(s, 10, 40, 12, "Z"); }, "\x1bY)G\x1b[91mZ"},
      {"the last cell of a terminal that scrolls there is never written", testing_terminals::vt52Like(), nullptr,
       [](Screen& s) { write(s, 25, 79, 7, "yz"); }, "\x1b[40m\x1b[H\x1b[2J\x1bY8n\x1b[37my"},
      {"rows beyond the terminal's are not sent", testing_terminals::xterm256(), nullptr,
       [](Screen& s) {
         write(s, 24, 1, 7, "in");
         write(s, 26, 1, 7, "out");
       },
       "\x1b[40m\x1b[H\x1b[2J\x1b[24;1H\x1b[37min", true, "1", 24},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible(painted(c)), visible(c.expected));
  }
}

TEST(Painter, AfterForgettingOrHandingOverTheWholeScreenIsPaintedAgain) {
  Painter painter(testing_terminals::xterm8(), true);
  Screen screen;
  write(screen, 5, 5, 14, "Y");
  const std::string first(painter.update(screen, 25, 80));
  ASSERT_EQ(visible(painter.update(screen, 25, 80)), "");

  painter.forget();
  EXPECT_EQ(visible(painter.update(screen, 25, 80)), visible(first));
  // Handing over to curses leaves the attributes normal, whatever they were.
  EXPECT_EQ(visible(painter.handOver()), visible("\x1b(B\x1b[m"));
  EXPECT_EQ(visible(painter.update(screen, 25, 80)), visible(first));
}

TEST(Painter, WorksOnlyWhereItCanPlaceTheCursorResetAndSetTheBackground) {
  struct Case {
    const char* name;
    void (*change)(TerminalStrings&);
    bool showColors;
    bool works;
  };
  const std::vector<Case> cases = {
      {"xterm", [](TerminalStrings&) {}, true, true},
      {"no cursor address", [](TerminalStrings& t) { t.cursorAddress.clear(); }, true, false},
      {"a cursor address that needs a string", [](TerminalStrings& t) { t.cursorAddress = "%p1%s"; }, true, false},
      {"no reset of the attributes", [](TerminalStrings& t) { t.normal.clear(); }, true, false},
      {"colours without a background", [](TerminalStrings& t) { t.background.clear(); }, true, false},
      {"no background, but no colours shown either", [](TerminalStrings& t) { t.background.clear(); }, false, true},
      {"no colours at all", [](TerminalStrings& t) { t.colors = 0; t.foreground.clear(); t.background.clear(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalStrings terminal = testing_terminals::xterm256();
    c.change(terminal);
    EXPECT_EQ(Painter(terminal, c.showColors).works(), c.works);
  }
}

TEST(Painter, ColoursMapFromTheTextOrderOntoTheTerminals) {
  struct Case {
    int color;
    int terminalColors;
    bool showColors;
    TerminalColor expected;
  };
  const std::vector<Case> cases = {
      {1, 256, true, {4, false}},   // blue
      {4, 256, true, {1, false}},   // red
      {6, 16, true, {3, false}},    // brown is ANSI yellow
      {9, 256, true, {12, false}},  // light blue: the bright ANSI blue
      {14, 16, true, {11, false}},  // yellow
      {9, 8, true, {4, true}},      // eight colours: blue, bold
      {7, 8, true, {7, false}},
      {15, 0, true, {-1, true}},    // no colours: only bold
      {3, 0, true, {-1, false}},
      {12, 256, false, {-1, false}},  // NO_COLOR: nothing
      {12, 8, false, {-1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour " << c.color << " on " << c.terminalColors << " colours");
    EXPECT_EQ(terminalColorOf(c.color, c.terminalColors, c.showColors), c.expected);
  }
}

TEST(Painter, CellsLookTheSameByTheirCharacterAndAnyColourButABlanks) {
  EXPECT_TRUE(looksSame({U'A', 7}, {U'A', 7}, true));
  EXPECT_FALSE(looksSame({U'A', 7}, {U'B', 7}, true));
  EXPECT_FALSE(looksSame({U'A', 7}, {U'A', 12}, true));
  EXPECT_TRUE(looksSame({U' ', 7}, {U' ', 12}, true));
  EXPECT_TRUE(looksSame({U'A', 7}, {U'A', 12}, false));
  EXPECT_FALSE(looksSame({U'A', 7}, {U'B', 7}, false));
}

}  // namespace
}  // namespace console
