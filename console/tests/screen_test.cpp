// The screen model's writing, cursor and mode rules.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "tests/support/screen_text.h"

namespace {

using testing_support::colorRow;
using testing_support::trimmedRow;

TEST(Screen, WriteTextWithAndWithoutLineEnd) {
  console::Screen screen;
  screen.moveCursor(3, 10);
  screen.setColor(12);
  screen.writeText("AB", false);
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 12);
  screen.setColor(15);
  screen.writeText("C", true);
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(trimmedRow(screen, 3), std::string(9, ' ') + "ABC");
  EXPECT_EQ(colorRow(screen, 3, 9, 13), ".CCF.");
  EXPECT_EQ(screen.at(3, 1).color, 7);  // other cells untouched
}

TEST(Screen, TextPastColumn80IsCutAndNothingScrolls) {
  console::Screen screen;
  screen.moveCursor(25, 75);
  screen.writeText("ABCDEFGHIJ", true);
  EXPECT_EQ(screen.text(25, 75, 80), "ABCDEF");
  EXPECT_EQ(trimmedRow(screen, 24), "");
  EXPECT_EQ(screen.cursorRow(), 25);  // a line end on the last row stays there
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, ModesAndClearing) {
  console::Screen screen;
  EXPECT_EQ(screen.rows(), 25);
  screen.writeText("X", false);
  EXPECT_FALSE(screen.selectMode("12"));
  EXPECT_EQ(trimmedRow(screen, 1), "X");  // other text: no change, no clearing
  EXPECT_TRUE(screen.selectMode("1"));
  EXPECT_EQ(screen.rows(), 30);
  EXPECT_EQ(trimmedRow(screen, 1), "");
  screen.moveCursor(30, 1);
  screen.writeText("BOTTOM", false);
  EXPECT_EQ(trimmedRow(screen, 30), "BOTTOM");
  EXPECT_TRUE(screen.selectMode("2"));
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(trimmedRow(screen, 30), "");
  screen.moveCursor(9, 9);
  screen.clear();
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, ControlBytesInTextShowAsVisibleCharacters) {
  console::Screen screen;
  screen.writeText("A\x1B[31mB\r\n", false);
  const std::string row = screen.rowText(1);
  EXPECT_EQ(row.find('\x1B'), std::string::npos);
  EXPECT_EQ(row.find('\r'), std::string::npos);
  EXPECT_EQ(screen.at(1, 2).ch, U'\u2190');
  EXPECT_EQ(screen.at(1, 3).ch, U'[');
}

TEST(Console, PlainOutputBeforeTheScreenIsTakenAndNoneAfter) {
  console::Headless backend;
  console::Console out(backend);
  out.writeText("PLEASE", true);
  EXPECT_EQ(backend.plainOutput(), "PLEASE\n");
  EXPECT_FALSE(backend.screenTaken());
  out.clearScreen();
  EXPECT_TRUE(backend.screenTaken());
  out.writeText("LATER", false);
  EXPECT_EQ(backend.plainOutput(), "PLEASE\n");
  EXPECT_EQ(trimmedRow(out.screen(), 1), "LATER");
}

TEST(Console, LendingTheTerminalGivesItBackUntilTheNextClearOrKey) {
  console::Headless backend("k");
  console::Console out(backend);
  out.clearScreen();
  bool heldDuringLoan = true;
  const int result = out.lendTerminal([&] {
    heldDuringLoan = backend.screenTaken();
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(heldDuringLoan);
  EXPECT_FALSE(backend.screenTaken());
  out.writeText("DRAWN WHILE LENT", false);  // into the model only, never as a plain line
  EXPECT_EQ(backend.plainOutput(), "");
  EXPECT_FALSE(backend.screenTaken());
  EXPECT_EQ(out.readKey(), 'k');  // a key read takes it again
  EXPECT_TRUE(backend.screenTaken());
  EXPECT_EQ(backend.takes(), 2);

  out.lendTerminal([] { return 0; });
  out.clearScreen();  // and so does a clear
  EXPECT_TRUE(backend.screenTaken());
  EXPECT_EQ(backend.takes(), 3);
}

TEST(Console, LendingBeforeTheFirstTakeReleasesNothing) {
  console::Headless backend;
  console::Console out(backend);
  out.lendTerminal([] { return 0; });
  EXPECT_EQ(backend.takes(), 0);
  out.writeText("X", true);
  EXPECT_EQ(backend.plainOutput(), "") << "after a loan text never goes out as a plain line";
}

// What a display relies on to compare only the rows that changed.
TEST(Screen, AWriteThatChangesACellMovesItsRowsRevisionAndNoOther) {
  console::Screen screen;
  screen.moveCursor(3, 10);
  screen.writeText("HP", false);
  const std::uint64_t written = screen.revision();
  EXPECT_EQ(screen.rowRevision(3), written);
  EXPECT_LT(screen.rowRevision(2), written);
  EXPECT_LT(screen.rowRevision(4), written);

  screen.moveCursor(3, 10);
  screen.writeText("HP", false);  // the same text over itself
  screen.moveCursor(3, 70);
  screen.writeText("", false);
  EXPECT_EQ(screen.revision(), written);
  EXPECT_EQ(screen.rowRevision(3), written);

  screen.setColor(12);
  screen.moveCursor(3, 10);
  screen.writeText("H", false);  // another colour is a change
  EXPECT_GT(screen.rowRevision(3), written);

  const std::uint64_t before = screen.revision();
  screen.clear();
  for (int row = 1; row <= console::Screen::kMaxRows; ++row) EXPECT_GT(screen.rowRevision(row), before) << row;
}

TEST(Console, KeysInOrderThenInputClosed) {
  console::Headless backend("a\rb");
  console::Console out(backend);
  EXPECT_EQ(out.readKey(), 'a');
  EXPECT_EQ(out.readKey(), console::kEnter);
  EXPECT_EQ(out.readKey(), 'b');
  EXPECT_THROW(out.readKey(), console::InputClosed);
}

// Combat and the title read with readKey and see a move as any other key
// without a character; only the pages that ask for moves get them.
TEST(Console, MovesOfAPageComeOnlyToThoseThatAskForThem) {
  using namespace console::move;
  const int moves[] = {kUp, kDown, kPageUp, kPageDown, kHome, kEnd};
  console::Headless backend;
  console::Console out(backend);
  for (const int move : moves) {
    backend.pushKey(move);
    EXPECT_EQ(out.readKey(), '\0') << move;
    backend.pushKey(move);
    EXPECT_EQ(out.readKeyOrMove(), move);
  }
  backend.pushKeys("q\x1b");
  EXPECT_EQ(out.readKeyOrMove(), 'q');
  EXPECT_EQ(out.readKeyOrMove(), console::kEsc);
}

TEST(Console, WriteNumberUsesTheScreenForm) {
  console::Headless backend;
  console::Console out(backend);
  out.clearScreen();
  out.writeNumber(-12);
  out.writeText("|");
  EXPECT_EQ(trimmedRow(out.screen(), 1), "-12 |");
}

// Numbers written before are not formatted again; each must still show as
// its own, also where two share the place they are kept in.
TEST(Console, NumbersWrittenAgainShowTheirOwnText) {
  console::Headless backend;
  console::Console out(backend);
  out.clearScreen();
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 300; ++i) {
      const float x = pass == 0 ? static_cast<float>(i) * 1.5f : static_cast<float>(299 - i) * 1.5f;
      const std::string expected = console::screenForm(x) + "|";
      out.moveCursor(1, 1);
      out.writeNumber(x);
      out.writeText("|");
      EXPECT_EQ(out.screen().text(1, 1, static_cast<int>(expected.size())), expected) << x;
    }
  }
}

}  // namespace
