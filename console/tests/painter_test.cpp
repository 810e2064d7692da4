// The painter's bytes, case by case: the screen the terminal shows before,
// the screen after, and exactly what must be sent between them. No
// terminal is needed; the strings are those of real terminfo entries
// (terminals.h).
#include "console/painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/tests/small_terminal.h"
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

// A message box of text between frame lines, as the game's lower half.
void sceneLong(Screen& s) {
  for (int row = 16; row <= 19; ++row) {
    write(s, row, 43, 7, "\xBA");
    write(s, row, 77, 7, "\xBA");
  }
  write(s, 16, 47, 12, "ENEMY HIT FOR 1234");
  write(s, 17, 47, 12, "YOU ARE FIGHTING A GOBLIN KING");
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
  ShownTerminal shown(c.showColors);
  Screen screen;
  screen.selectMode(c.mode);
  std::string out;
  if (c.before != nullptr) {
    c.before(screen);
    painter.update(shown, screen, c.rows, c.columns, out);
  }
  Screen next = screen;  // the same revision: only a change of cells may send anything
  c.after(next);
  out.clear();
  painter.update(shown, next, c.rows, c.columns, out);
  return out;
}

TEST(Painter, SendsExactlyTheBytesOfEachChange) {
  const std::vector<PaintCase> cases = {
      {"the first frame: a black clear and every drawn cell", testing_terminals::xterm256(), nullptr, scene,
       "\x1b[40m"       // black background
       "\x1b[H\x1b[2J"  // clear: the cursor at the top left
       "\n"             // a row down, the column kept
       "  "             // two blanks written over: shorter than a move to column 3
       "\x1b[93m"       // colour 14, yellow
       "HELLO"
       "\n\n\r"        // to row 4, column 1
       "\x1b[96m"       // colour 11, light cyan
       "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"  // ═ U+2550
       "\x1b[10;30H"    // to row 10, column 30
       "\x1b[91m"       // colour 12, light red
       "WORLD"
       "\n\n\r"  // to row 12, column 1
       "\x1b[37m"  // colour 7, light grey
       "a"
       "\x1b[94m"  // colour 9, light blue
       "b"
       "\x1b[37m"  // colour 7 again
       "c"},
      {"an update: only the changed cells, with the fewest moves and colours", testing_terminals::xterm256(), scene,
       sceneUpdated,
       "\x1b[2;8H"     // to row 2, column 8
       "\x1b[92m"      // colour 10, light green
       "\xE2\x95\x90"  // ═ U+2550
       "!"             // the next cell along: no move, same colour
       "\x1b[20G"      // ten blanks are longer than the move along the row
       "#"
       "\x1b[10;30H"  // to row 10, column 30
       "\x1b[91m"     // colour 12, light red
       "w"
       "O"  // the unchanged cell in the colour in force, shorter than a move
       "r"
       "\n\n\r"    // to row 12, column 1
       "\x1b[37m"  // colour 7, light grey
       "A"
       "\x1b[C"  // the b between would need another colour: a move right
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
      {"a gap longer than the move: the move", testing_terminals::xterm256(), scene,
       [](Screen& s) {
         write(s, 2, 1, 14, "*");
         write(s, 2, 9, 14, "*");  // seven cells lie between, the move takes four bytes
       },
       "\x1b[2H\x1b[93m*\x1b[9G*"},  // the address leaves out column 1
      {"a run of one character repeated", testing_terminals::xterm256(), nullptr,
       [](Screen& s) { write(s, 5, 3, 7, std::string(30, '*')); },
       "\x1b[40m\x1b[H\x1b[2J\x1b[5;3H\x1b[37m*\x1b[29b"},
      {"no repeat on a terminal without it", testing_terminals::screen256(), nullptr,
       [](Screen& s) { write(s, 5, 3, 7, "*****"); },
       "\x1b[40m\x1b[H\x1b[J\x1b[5;3H\x1b[37m*****"},
      {"no repeat of a character beyond ASCII, which rep cannot name", testing_terminals::xterm256(), nullptr,
       [](Screen& s) { write(s, 5, 3, 7, "\xCD\xCD\xCD\xCD"); },
       "\x1b[40m\x1b[H\x1b[2J\x1b[5;3H\x1b[37m\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"},
      {"blanks between text erased, the cursor moved on behind them", testing_terminals::xterm256(), sceneLong,
       [](Screen& s) {
         write(s, 16, 46, 12, std::string(29, ' '));
         write(s, 17, 46, 12, std::string(29, ' '));
       },
       "\x1b[16;47H\x1b[18X\n\x1b[28X"},  // the cursor stays where an erase starts
      {"the rest of a row erased", testing_terminals::xterm256(), sceneLong,
       [](Screen& s) { write(s, 16, 47, 12, std::string(34, ' ')); }, "\x1b[16;47H\x1b[K"},
      {"no erase where it would not give the black background", testing_terminals::screen256(), sceneLong,
       [](Screen& s) { write(s, 17, 74, 12, "   "); }, "\x1b[17;74H   "},
      {"blanks written where the terminal has no erase", testing_terminals::addressOnly(), sceneLong,
       [](Screen& s) { write(s, 17, 60, 12, "     "); }, "\x1b[17;60H     "},
      {"moves down, back and forward by their own strings", testing_terminals::xterm256(), sceneLong,
       [](Screen& s) {
         write(s, 16, 70, 14, "^");
         write(s, 17, 70, 14, "?");  // a row down, a cell back
         write(s, 17, 74, 14, "!");  // three cells on
         write(s, 19, 70, 14, "v");  // two rows down, five back
       },
       "\x1b[16;70H\x1b[93m^\n\b?\x1b[3C!\n\n\x1b[5Dv"},
      {"up by its own string where that is shortest", testing_terminals::xterm256(), scene,
       [](Screen& s) { write(s, 10, 4, 7, "X"); },  // the cursor stands behind the c, on row 12
       "\x1b[2AX"},
      {"up one row by a reverse index where that is the terminal's move up", testing_terminals::screen256(), scene,
       [](Screen& s) { write(s, 11, 4, 7, "X"); }, "\x1bMX"},
      {"far down in the same column: the row address", testing_terminals::xterm256(), scene,
       [](Screen& s) { write(s, 24, 4, 7, "X"); }, "\x1b[24dX"},
      {"far down without a row address: the move down", [] {
         TerminalStrings t = testing_terminals::xterm256();
         t.rowAddress.clear();
         return t;
       }(), scene, [](Screen& s) { write(s, 24, 4, 7, "X"); }, "\x1b[12BX"},
      {"a line feed that returns is no move down", [] {
         TerminalStrings t = testing_terminals::xterm256();
         t.lineFeedReturns = true;
         return t;
       }(), sceneLong, [](Screen& s) { write(s, 17, 60, 14, "a"); write(s, 18, 60, 14, "b"); },
       "\x1b[17;60H\x1b[93ma\x1b[B\b" "b"},
      {"every move an address on a terminal with nothing else", testing_terminals::addressOnly(), sceneLong,
       [](Screen& s) { write(s, 17, 60, 14, "a"); write(s, 18, 60, 14, "b"); write(s, 18, 1, 14, "c"); },
       "\x1b[17;60H\x1b[93ma\x1b[18Hc\x1b[18;60Hb"},  // ESC [ 18 H: the column of 1 left out
      {"a write into the last column wraps into the next row", testing_terminals::xterm256(), nullptr,
       [](Screen& s) { write(s, 3, 78, 7, "abc"); write(s, 4, 1, 7, "d"); },
       "\x1b[40m\x1b[H\x1b[2J\x1b[3;78H\x1b[37mabcd"},
      {"bold for the bright half on eight colours, and normal again after it", testing_terminals::xterm8(), nullptr,
       [](Screen& s) {
         write(s, 1, 1, 14, "Y");
         write(s, 1, 2, 6, "b");
         write(s, 1, 3, 12, "R");
       },
       "\x1b[40m\x1b[H\x1b[2J"
       "\x1b[1m\x1b[33mY"                // yellow: bold brown; the cursor stands at the top left already
       "\x1b(B\x1b[m\x1b[40m\x1b[33mb"   // brown: bold off takes every attribute, the black background again
       "\x1b[1m\x1b[31mR"                // light red: bold red
       "\x1b(B\x1b[m\x1b[40m"},          // the update leaves the attributes normal
      {"no colours: the padding left out, the bright half bold", testing_terminals::vt100(), nullptr,
       [](Screen& s) {
         write(s, 3, 5, 15, "W");
         write(s, 3, 6, 7, "g");
       },
       "\x1b[H\x1b[J\x1b[3;5H\x1b[1mW\x1b[m\x0fg"},
      {"strings of another form, expanded from terminfo", testing_terminals::vt52Like(), scene,
       [](Screen& s) {
         write(s, 10, 40, 12, "Z");
         write(s, 10, 60, 12, "z");
       },
       "\x1bY)G\x1b[91mZ\x1bX[z"},
      {"the last cell of a terminal that scrolls there is never written", testing_terminals::vt52Like(), nullptr,
       [](Screen& s) { write(s, 25, 79, 7, "yz"); }, "\x1b[40m\x1b[H\x1b[2J\x1bY8n\x1b[37my"},
      {"without colours (NO_COLOR): no background, no colour, no bold", testing_terminals::xterm8(), nullptr,
       [](Screen& s) {
         write(s, 2, 3, 14, "HI");
         write(s, 2, 5, 7, "!");
       },
       "\x1b[H\x1b[2J\n  HI!", false},  // down a row, the two blanks written over
      {"without colours a change of colour alone sends nothing", testing_terminals::xterm256(), scene,
       [](Screen& s) { write(s, 10, 30, 15, "WORLD"); }, "", false},
      {"without colours a gap is written over whatever its colour", testing_terminals::xterm256(), scene,
       [](Screen& s) {
         write(s, 12, 1, 7, "A");
         write(s, 12, 3, 7, "C");  // the b between is light blue
       },
       "\rAbC", false},  // the cursor stands on row 12 already
      {"rows beyond the terminal's are not sent", testing_terminals::xterm256(), nullptr,
       [](Screen& s) {
         write(s, 24, 1, 7, "in");
         write(s, 26, 1, 7, "out");
       },
       "\x1b[40m\x1b[H\x1b[2J\x1b[24H\x1b[37min", true, "1", 24},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible(painted(c)), visible(c.expected));
  }
}

// Screens changed at random, the way the game changes them (texts in a few
// colours, runs of a box character, blanked fields, whole rows), sent to
// each test terminal and read back by a small terminal: after every update
// it must show the screen model.
TEST(Painter, EveryUpdateLeavesTheTerminalShowingTheScreen) {
  struct Terminal {
    const char* name;
    TerminalStrings strings;
    bool vt52 = false;
    bool showColors = true;
  };
  const std::vector<Terminal> terminals = {
      {"xterm-256color", testing_terminals::xterm256()},
      {"xterm with eight colours", testing_terminals::xterm8()},
      {"screen", testing_terminals::screen256()},
      {"addresses only", testing_terminals::addressOnly()},
      {"vt100", testing_terminals::vt100()},
      {"vt52-like", testing_terminals::vt52Like(), true},
      {"xterm without colours shown", testing_terminals::xterm256(), false, false},
  };
  constexpr std::array<int, 7> kColours = {7, 9, 10, 11, 12, 14, 15};
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    Painter painter(t.strings, t.showColors);
    ShownTerminal shown(t.showColors);
    testing_terminals::SmallTerminal terminal(25, t.strings, t.vt52);
    Screen screen;
    std::uint32_t state = 12345;
    const auto draw = [&state](int n) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int update = 0; update < 300; ++update) {
      for (int change = draw(4); change >= 0; --change) {
        const int row = 1 + draw(25);
        const int column = 1 + draw(80);
        const int color = kColours[static_cast<std::size_t>(draw(7))];
        const int length = 1 + draw(update % 50 == 0 ? 80 : 12);
        switch (draw(4)) {
          case 0: write(screen, row, column, color, std::string(static_cast<std::size_t>(length), '\xCD')); break;
          case 1: write(screen, row, column, color, std::string(static_cast<std::size_t>(length), ' ')); break;
          case 2: write(screen, row, column, color, std::to_string(draw(100000))); break;
          default: write(screen, row, column, color, "HIT FOR\x01"); break;
        }
      }
      std::string out;
      painter.update(shown, screen, 25, 80, out);
      const std::string error = terminal.feed(out);
      ASSERT_EQ(error, "") << "update " << update;
      ASSERT_EQ(terminal.mismatch(screen, t.showColors), "") << "update " << update;
    }
  }
}

TEST(Painter, AfterForgettingOrHandingOverTheWholeScreenIsPaintedAgain) {
  const Painter painter(testing_terminals::xterm8(), true);
  ShownTerminal shown(true);
  Screen screen;
  write(screen, 5, 5, 14, "Y");
  const auto update = [&] {
    std::string out;
    painter.update(shown, screen, 25, 80, out);
    return out;
  };
  const std::string first = update();
  ASSERT_EQ(visible(update()), "");

  shown.forget();
  EXPECT_EQ(visible(update()), visible(first));
  // Handing over to curses leaves the attributes normal, whatever they were.
  std::string handed;
  painter.handOver(shown, handed);
  EXPECT_EQ(visible(handed), visible("\x1b(B\x1b[m"));
  EXPECT_EQ(visible(update()), visible(first));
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
