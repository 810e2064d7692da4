// The title screen on the screen model: its cells and colours, the refusal
// without the launch token, and the key that ends it.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/text.h"
#include "tests/support/screen_text.h"
#include "title/title_screen.h"

namespace {

using testing_support::colorRow;
using testing_support::trimmedRow;

TEST(TitleScreen, ShowsTheTitleUntilAKey) {
  // A letter, Enter and Escape each end the title, and one key is enough.
  for (const char key : {'x', '\r', '\x1B'}) {
    console::Headless keys(std::string(1, key));
    console::Console out(keys);
    std::string seen;
    // The text is taken while the program waits for its key, so it shows that the title was
    // already up by then.
    keys.onKeyWait([&](const console::Screen& screen) { seen = testing_support::dump(screen); });
    EXPECT_EQ(title::titleScreen(out, "/KV_TITLE"), 0);
    EXPECT_EQ(keys.keysRead(), 1u);
    EXPECT_NE(seen.find("KESTRAVO"), std::string::npos);
  }
}

TEST(TitleScreen, CellsAndColours) {
  console::Headless keys("x");
  console::Console out(keys);
  title::titleScreen(out, "/KV_TITLE");
  const console::Screen& s = out.screen();
  const std::string blank = "";
  // Entry row - 1 holds a row. The program writes from column 25 and its texts bring their own
  // blanks: five of them put the text of row 8 in column 30, after the 29 spaces expected here.
  const std::string expected[25] = {
      blank, blank, blank, blank, blank, blank, blank,
      std::string(29, ' ') + "KESTRAVO SOFTWARE INC.",
      std::string(35, ' ') + "presents:",
      blank, blank,
      std::string(33, ' ') + "VORNAL KEEPER",
      std::string(37, ' ') + "v1.01",
      blank, blank, blank, blank, blank, blank, blank, blank,
      std::string(27, ' ') + "Press any key to continue",
      blank, blank, blank};
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmedRow(s, row), expected[row - 1]) << "row " << row;
  // The range is just the 22 cells of the text, columns 30 to 51; the dots are the gaps between
  // words.
  EXPECT_EQ(colorRow(s, 8, 30, 51), "AAAAAAAA.AAAAAAAA.AAAA");
  EXPECT_EQ(colorRow(s, 9, 36, 44), "AAAAAAAAA");
  EXPECT_EQ(colorRow(s, 12, 34, 46), "BBBBBB.BBBBBB");
  EXPECT_EQ(colorRow(s, 13, 38, 42), "BBBBB");
  EXPECT_EQ(colorRow(s, 22, 28, 52), "FFFFF.FFF.FFF.FF.FFFFFFFF");
}

TEST(TitleScreen, RefusesWithoutItsTokenShowingOnlyTheNotice) {
  // The token must match exactly: nothing at all, another word, a trailing blank and an extra
  // argument are each refused.
  for (const char* argument : {"", "/KV_COMBAT", "/KV_TITLE ", "/KV_TITLE X"}) {
    console::Headless keys("x");
    console::Console out(keys);
    EXPECT_EQ(title::titleScreen(out, argument), 0);
    EXPECT_EQ(keys.plainOutput(), "PLEASE TYPE 'ZUVAV' TO BEGIN\n");
    // The refusal returns before the screen is cleared, so the notice is plain output and the
    // waiting key stays unread.
    EXPECT_FALSE(keys.screenTaken());
    EXPECT_EQ(keys.keysRead(), 0u);
  }
}

TEST(TitleScreen, TheTokenInLowerCaseOrAfterBlanksIsAccepted) {
  const char* argv[] = {"title", "  /kv_title"};
  console::Headless keys("x");
  console::Console out(keys);
  // titleScreen compares exactly, so the blanks and the lower case have to be dealt with by
  // commandLine first.
  title::titleScreen(out, console::commandLine(2, argv));
  EXPECT_TRUE(keys.screenTaken());
  EXPECT_EQ(keys.keysRead(), 1u);
}

TEST(TitleScreen, EndsQuietlyWhenTheTerminalGoesAway) {
  console::Headless keys;  // no key will ever come
  console::Console out(keys);
  // Reading a key then throws InputClosed, which titleScreen catches to return 0 as after a key.
  EXPECT_EQ(title::titleScreen(out, "/KV_TITLE"), 0);
}

}  // namespace
