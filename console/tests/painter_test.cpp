// The painter, judged by what its bytes do. Each case states "before"
// directly (what the terminal shows, where its cursor stands, the colour in
// force); a small terminal (small_terminal.h) set to it reads the update's
// bytes and must then show the screen, with the cursor and the colour where
// the painter says they are; and the bytes may be no more than the least
// the change needs, worked out by hand beside each case. Three updates are
// pinned byte for byte besides. No terminal is needed; the strings are
// those of real terminfo entries (terminals.h).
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

// What the terminal shows before an update, stated directly: its cells
// (null: nothing is known of them), its cursor and the colour in force.
struct Before {
  void (*cells)(Screen&) = nullptr;
  Cursor cursor;
  Pen pen;
};
constexpr Cursor kBehindTheC{12, 4};       // where the scene was written last
constexpr Cursor kBehindTheFrame{19, 78};  // where the long scene was written last
constexpr Pen kGrey{7, false};
constexpr Before kNothingKnown{};

struct Terminal {
  TerminalStrings strings;
  bool vt52 = false;  // the small terminal reads VT52 addresses
  bool showColors = true;
};
Terminal xterm256() { return {testing_terminals::xterm256()}; }

// One update as a test sees it: its bytes, and what a small terminal that
// showed "before" shows wrong after reading them (empty: nothing). The
// painter's account of the cursor and the colour must be true too.
struct Update {
  std::string bytes;
  std::string wrong;
  Pen pen;  // the colour in force after them
};

Update paint(const Terminal& t, const Before& before, void (*after)(Screen&), std::string_view mode = "2",
             int rows = 25, int columns = 80) {
  const Painter painter(t.strings, t.showColors);
  EXPECT_TRUE(painter.works());
  Screen shownScreen;
  shownScreen.selectMode(mode);
  ShownTerminal shown(t.showColors);
  if (before.cells != nullptr) {
    before.cells(shownScreen);
    for (int row = 1; row <= Screen::kMaxRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        shown.cells.show(row, column, shownScreen.at(row, column));
      }
    }
    shown.cells.settle();
    shown.revision = shownScreen.revision();
  }
  shown.cursor = before.cursor;
  shown.pen = before.pen;
  testing_terminals::SmallTerminal terminal(rows, t.strings, t.vt52);
  terminal.show(before.cells != nullptr ? &shownScreen : nullptr, before.cursor, before.pen, t.showColors);

  Screen target = shownScreen;  // its revision goes on from the one the terminal shows
  after(target);
  Update update;
  painter.update(shown, target, rows, columns, update.bytes);
  update.wrong = terminal.feed(update.bytes);
  if (update.wrong.empty()) update.wrong = terminal.mismatch(target, t.showColors);
  if (update.wrong.empty()) update.wrong = terminal.agreesWith(shown.cursor, shown.pen, t.showColors);
  update.pen = shown.pen;
  return update;
}

// Three updates pinned byte for byte, so that any change to what the
// painter sends shows in review; they must also do what they should.
TEST(Painter, SendsExactlyTheseBytesForAFirstFrameNothingAndOneCell) {
  struct Pin {
    const char* name;
    Before before;
    void (*after)(Screen&);
    std::string expected;
  };
  const std::vector<Pin> pins = {
      {"the first frame: a black clear and every drawn cell", kNothingKnown, scene,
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
      {"nothing for a screen unchanged", {scene, kBehindTheC, kGrey}, [](Screen&) {}, ""},
      {"one cell changed", {scene, kBehindTheC, kGrey}, [](Screen& s) { write(s, 10, 31, 12, "0"); },
       "\x1b[10;31H\x1b[91m0"},
  };
  for (const Pin& pin : pins) {
    SCOPED_TRACE(pin.name);
    const Update update = paint(xterm256(), pin.before, pin.after);
    EXPECT_EQ(visible(update.bytes), visible(pin.expected));
    EXPECT_EQ(update.wrong, "");
  }
}

// Every other case by its effect and its length: the bytes must make the
// change, and be no more than the least that change needs, worked out by
// hand beside each case from what the terminal offers. A shorter plan
// passes.
TEST(Painter, EachChangeShowsOnTheTerminalInNoMoreThanItsLeastBytes) {
  struct Case {
    const char* name;
    Terminal terminal;
    Before before;
    void (*after)(Screen&);
    int least;
    std::string_view mode = "2";  // the screen's mode: "2" is 80 by 25
    int rows = 25;                // the terminal's size
    int columns = 80;
  };
  Terminal noRowAddress = xterm256();
  noRowAddress.strings.rowAddress.clear();
  Terminal lineFeedReturns = xterm256();
  lineFeedReturns.strings.lineFeedReturns = true;
  const Terminal screen256{testing_terminals::screen256()};
  const Terminal addressOnly{testing_terminals::addressOnly()};
  const Terminal vt52{testing_terminals::vt52Like(), true};
  const Terminal xterm8{testing_terminals::xterm8()};
  const Terminal noColorsShown{testing_terminals::xterm8(), false, false};
  const Terminal xterm256NoColorsShown{testing_terminals::xterm256(), false, false};
  const Before theScene{scene, kBehindTheC, kGrey};
  const Before theLongScene{sceneLong, kBehindTheFrame, kGrey};

  const std::vector<Case> cases = {
      {"an update: only the changed cells, with the fewest moves and colours", xterm256(), theScene, sceneUpdated,
       // to row 2, column 8 (6), colour 10 (5), "═!" (4), a move over ten blanks (5), "#", to row 10,
       // column 30 (8), colour 12 (5), "wOr" with the O written over (3), down two rows and back (3),
       // colour 7 (5), "A", a move over the b of another colour (3), "C"
       50},
      {"nothing for cells changed back and blanks in another colour", xterm256(), theScene, sceneUndone, 0},
      {"where the cursor and the colour are not known, an address and a colour", xterm256(),
       {scene, Cursor{}, Pen{}}, [](Screen& s) { write(s, 10, 31, 12, "0"); },
       14},  // the address (8), colour 12 (5), "0"
      {"a colour changed and nothing else", xterm256(), theScene, [](Screen& s) { write(s, 10, 30, 15, "WORLD"); },
       18},  // the address (8), colour 15 (5), "WORLD"
      {"short gaps of blanks written over instead of a move, whatever their colour", xterm256(), theScene,
       [](Screen& s) {
         write(s, 12, 5, 12, "x");
         write(s, 12, 8, 12, "y");  // the blanks between are light grey, the colour in force light red
       },
       10},  // a blank, colour 12 (5), "x", two blanks, "y"
      {"a gap longer than the move: the move", xterm256(), theScene,
       [](Screen& s) {
         write(s, 2, 1, 14, "*");
         write(s, 2, 9, 14, "*");  // seven cells lie between, the move takes four bytes
       },
       15},  // to row 2 (4: the column of 1 left out), colour 14 (5), "*", to column 9 (4), "*"
      {"a run of one character repeated", xterm256(), kNothingKnown,
       [](Screen& s) { write(s, 5, 3, 7, std::string(30, '*')); },
       29},  // black (5), the clear (7), the address (6), colour 7 (5), "*", repeated 29 times (5)
      {"a run repeated only as far as its last changed cell", xterm256(),
       {[](Screen& s) { write(s, 5, 13, 7, "********"); }, kBehindTheC, kGrey},
       [](Screen& s) { write(s, 5, 3, 7, std::string(18, '*')); },  // the eight at the end were there
       10},  // seven rows up (4), a backspace, "*", repeated 9 times (4)
      {"no repeat on a terminal without it", screen256, kNothingKnown, [](Screen& s) { write(s, 5, 3, 7, "*****"); },
       27},  // black (5), the clear (6), the address (6), colour 7 (5), five "*"
      {"no repeat of a character beyond ASCII, which rep cannot name", xterm256(), kNothingKnown,
       [](Screen& s) { write(s, 5, 3, 7, "\xCD\xCD\xCD\xCD"); },
       35},  // black (5), the clear (7), the address (6), colour 7 (5), four "═" of three bytes
      {"blanks between text erased, the cursor moved on behind them", xterm256(), theLongScene,
       [](Screen& s) {
         write(s, 16, 46, 12, std::string(29, ' '));
         write(s, 17, 46, 12, std::string(29, ' '));
       },
       19},  // the address (8), 18 erased (5), a line feed to the row below, 28 erased (5)
      {"the rest of a row erased", xterm256(), theLongScene,
       [](Screen& s) { write(s, 16, 47, 12, std::string(34, ' ')); },
       11},  // the address (8), the rest of the row erased (3)
      {"no erase where it would not give the black background", screen256, theLongScene,
       [](Screen& s) { write(s, 17, 74, 12, "   "); },
       11},  // the address (8), three blanks
      {"blanks written where the terminal has no erase", addressOnly, theLongScene,
       [](Screen& s) { write(s, 17, 60, 12, "     "); },
       13},  // the address (8), five blanks
      {"moves down, back and forward by their own strings", xterm256(), theLongScene,
       [](Screen& s) {
         write(s, 16, 70, 14, "^");
         write(s, 17, 70, 14, "?");  // a row down, a cell back
         write(s, 17, 74, 14, "!");  // three cells on
         write(s, 19, 70, 14, "v");  // two rows down, five back
       },
       // the address (8), colour 14 (5), "^", a line feed and a backspace, "?", three on (4), "!",
       // two line feeds and five back (6), "v"
       29},
      {"up by its own string where that is shortest", xterm256(), theScene, [](Screen& s) { write(s, 10, 4, 7, "X"); },
       5},  // two rows up (4), "X"
      {"up one row by a reverse index where that is the terminal's move up", screen256, theScene,
       [](Screen& s) { write(s, 11, 4, 7, "X"); }, 3},  // the reverse index (2), "X"
      {"far down in the same column: the row address", xterm256(), theScene,
       [](Screen& s) { write(s, 24, 4, 7, "X"); }, 6},  // to row 24 (5), "X"
      {"far down without a row address: the move down", noRowAddress, theScene,
       [](Screen& s) { write(s, 24, 4, 7, "X"); }, 6},  // twelve rows down (5), "X"
      {"a line feed that returns is no move down", lineFeedReturns, theLongScene,
       [](Screen& s) {
         write(s, 17, 60, 14, "a");
         write(s, 18, 60, 14, "b");
       },
       19},  // the address (8), colour 14 (5), "a", a row down (3), a backspace, "b"
      {"every move an address on a terminal with nothing else", addressOnly, theLongScene,
       [](Screen& s) {
         write(s, 17, 60, 14, "a");
         write(s, 18, 60, 14, "b");
         write(s, 18, 1, 14, "c");
       },
       29},  // the address (8), colour 14 (5), "a", to row 18 (5: the column of 1 left out), "c", the address (8), "b"
      {"a write into the last column wraps into the next row", xterm256(), kNothingKnown,
       [](Screen& s) {
         write(s, 3, 78, 7, "abc");
         write(s, 4, 1, 7, "d");
       },
       28},  // black (5), the clear (7), the address (7), colour 7 (5), "abcd"
      {"bold for the bright half on eight colours, in one SGR with the colour", xterm8, kNothingKnown,
       [](Screen& s) {
         write(s, 1, 1, 14, "Y");
         write(s, 1, 2, 6, "b");
         write(s, 1, 3, 12, "R");
       },
       // black (5), the clear (7), bold brown for yellow (7), "Y", bold off with the brown kept (5), "b",
       // bold red for light red (7), "R"
       34},
      {"the Linux console: bold ended alone where the colour stays", {testing_terminals::linuxConsole()}, kNothingKnown,
       [](Screen& s) {
         write(s, 1, 1, 15, "HP");
         write(s, 1, 3, 7, "\xBA");
       },
       28},  // black (5), the clear (6), bold grey for white (7), "HP", bold off (5), "║" (3)
      {"eight colours: a change of bold alone, or of bold and the colour", xterm8, theScene,
       [](Screen& s) {
         write(s, 12, 1, 15, "a");  // light grey to white: bold
         write(s, 12, 2, 7, "b");   // light blue to light grey: from white, bold off
         write(s, 12, 3, 15, "c");
       },
       17},  // a return, bold (4), "a", bold off with the grey kept (5), "b", bold (4), "c"
      {"bold left on and nothing else known: the first normal cell ends it", xterm8,
       {nullptr, Cursor{}, Pen{Pen::kNone, true}}, [](Screen& s) { write(s, 1, 1, 7, "g"); },
       21},  // black (5), the clear (7), bold off and grey (8), "g"
      {"where only the reset ends bold: normal again after the bright half, and at the end",
       {testing_terminals::eightColorsResetOnly()}, kNothingKnown,
       [](Screen& s) {
         write(s, 1, 1, 14, "Y");
         write(s, 1, 2, 6, "b");
         write(s, 1, 3, 12, "R");
       },
       // black (5), the clear (7), bold (4), brown (5), "Y", the reset (6), black (5), brown (5), "b",
       // bold (4), red (5), "R", the reset (6), black (5)
       60},
      {"no colours: the padding left out, the bright half bold", {testing_terminals::vt100()}, kNothingKnown,
       [](Screen& s) {
         write(s, 3, 5, 15, "W");
         write(s, 3, 6, 7, "g");
       },
       22},  // the clear (6), the address (6), bold (4), "W", the reset (4), "g"
      {"strings of another form, expanded from terminfo", vt52, theScene,
       [](Screen& s) {
         write(s, 10, 40, 12, "Z");
         write(s, 10, 60, 12, "z");
       },
       14},  // the address (4), colour 12 (5), "Z", the column address (3), "z"
      {"the last cell of a terminal that scrolls there is never written", vt52, kNothingKnown,
       [](Screen& s) { write(s, 25, 79, 7, "yz"); },
       22},  // black (5), the clear (7), the address (4), colour 7 (5), "y"
      {"without colours (NO_COLOR): no background, no colour, no bold", noColorsShown, kNothingKnown,
       [](Screen& s) {
         write(s, 2, 3, 14, "HI");
         write(s, 2, 5, 7, "!");
       },
       13},  // the clear (7), a line feed, two blanks written over, "HI!"
      {"without colours a change of colour alone sends nothing", xterm256NoColorsShown, {scene, kBehindTheC, Pen{}},
       [](Screen& s) { write(s, 10, 30, 15, "WORLD"); }, 0},
      {"without colours a gap is written over whatever its colour", xterm256NoColorsShown,
       {scene, kBehindTheC, Pen{}},
       [](Screen& s) {
         write(s, 12, 1, 7, "A");
         write(s, 12, 3, 7, "C");  // the b between is light blue
       },
       4},  // a return, "AbC"
      {"rows beyond the terminal's are not sent", xterm256(), kNothingKnown,
       [](Screen& s) {
         write(s, 24, 1, 7, "in");
         write(s, 26, 1, 7, "out");
       },
       24, "1", 24},  // black (5), the clear (7), to row 24 (5), colour 7 (5), "in"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Update update = paint(c.terminal, c.before, c.after, c.mode, c.rows, c.columns);
    EXPECT_EQ(update.wrong, "") << visible(update.bytes);
    EXPECT_LE(update.bytes.size(), static_cast<std::size_t>(c.least)) << visible(update.bytes);
  }
}

// Where only the reset of every attribute ends bold, an update that leaves
// bold on ends with it, so that the terminal is in normal attributes between
// updates; where one SGR ends bold, the next change ends it.
TEST(Painter, AnUpdateEndsBoldOnlyWhereTheResetAloneEndsIt) {
  struct Case {
    const char* name;
    TerminalStrings terminal;
    bool boldAfter;
  };
  const std::vector<Case> cases = {
      {"only the reset ends bold", testing_terminals::eightColorsResetOnly(), false},
      {"SGR 22 ends it", testing_terminals::xterm8(), true},
      {"no colours, bold by its own string", testing_terminals::vt100(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Update update = paint({c.terminal}, kNothingKnown, [](Screen& s) { write(s, 3, 5, 15, "W"); });
    EXPECT_EQ(update.wrong, "") << visible(update.bytes);
    EXPECT_EQ(update.pen.bold, c.boldAfter) << visible(update.bytes);
  }
}

// The terminal types the painter is tried on: every kind of entry the
// test terminals cover.
struct NamedTerminal {
  const char* name;
  Terminal terminal;
};
std::vector<NamedTerminal> everyTerminal() {
  return {
      {"xterm-256color", xterm256()},
      {"xterm with eight colours", {testing_terminals::xterm8()}},
      {"the Linux console", {testing_terminals::linuxConsole()}},
      {"eight colours, bold ended only by the reset", {testing_terminals::eightColorsResetOnly()}},
      {"screen", {testing_terminals::screen256()}},
      {"addresses only", {testing_terminals::addressOnly()}},
      {"vt100", {testing_terminals::vt100()}},
      {"vt52-like", {testing_terminals::vt52Like(), true}},
      {"xterm without colours shown", {testing_terminals::xterm256(), false, false}},
  };
}

// Screens changed at random, the way the game changes them (texts in a few
// colours, runs of a box character, blanked fields, whole rows), sent to
// each test terminal and read back by a small terminal: after every update
// it must show the screen model, its cursor and colour where the painter
// says they are.
TEST(Painter, EveryUpdateLeavesTheTerminalShowingTheScreen) {
  constexpr std::array<int, 8> kColours = {6, 7, 9, 10, 11, 12, 14, 15};
  for (const auto& [name, t] : everyTerminal()) {
    SCOPED_TRACE(name);
    const Painter painter(t.strings, t.showColors);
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
        const int color = kColours[static_cast<std::size_t>(draw(8))];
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
      ASSERT_EQ(terminal.agreesWith(shown.cursor, shown.pen, t.showColors), "") << "update " << update;
    }
  }
}

// Forgotten (resized, say), the terminal may show anything in the colour
// the painter left; handed over, its attributes are normal, as curses
// believes them, whatever they were. Either way the next update paints all.
TEST(Painter, AfterForgettingOrHandingOverTheWholeScreenIsPaintedAgain) {
  for (const auto& [name, t] : everyTerminal()) {
    SCOPED_TRACE(name);
    const Painter painter(t.strings, t.showColors);
    ShownTerminal shown(t.showColors);
    testing_terminals::SmallTerminal terminal(25, t.strings, t.vt52);
    Screen screen;
    scene(screen);
    write(screen, 20, 1, 15, "LAST");  // bright, so that bold may be left on
    // (the binding named, not captured: clang before 16 cannot capture one)
    const auto updateShows = [&, showColors = t.showColors] {
      std::string out;
      painter.update(shown, screen, 25, 80, out);
      std::string wrong = terminal.feed(out);
      if (wrong.empty()) wrong = terminal.mismatch(screen, showColors);
      return wrong;
    };
    ASSERT_EQ(updateShows(), "");

    terminal.show(nullptr, Cursor{}, shown.pen, t.showColors);
    shown.forget();
    EXPECT_EQ(updateShows(), "") << "forgotten";

    std::string handed;
    painter.handOver(shown, handed);
    EXPECT_EQ(terminal.feed(handed), "");
    EXPECT_TRUE(terminal.showsNormalAttributes()) << visible(handed);
    terminal.show(nullptr, Cursor{}, Pen{}, t.showColors);
    EXPECT_EQ(updateShows(), "") << "handed over";
  }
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
