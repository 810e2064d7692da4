// The host's copy of a game's screen: what it shows, what it paints for a
// new watcher, and the screen a program left.
#include "screen_keeper.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

// A screen of a game, painted the way curses paints: the alternate screen,
// colours, a box of double lines, wide and accented characters, a cursor
// left hidden in the middle with a pen that the next output uses.
constexpr std::string_view kGameScreen =
    "\x1b[?1049h\x1b[H\x1b[2J"
    "\x1b[1;1H\x1b[0;94;40m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97"
    "\x1b[2;1H\xe2\x95\x91\x1b[1;93mGOLD:\x1b[0;94m\xe2\x95\x91"
    "\x1b[3;3H\x1b[7;31mCaf\xc3\xa9 \xe4\xb8\xad!"
    "\x1b[4;70H\x1b[38;5;208;48;2;1;2;3mfar right\x1b[0m"
    "\x1b[5;10H\x1b[4;32m\x1b[?25l";

std::vector<std::string> rowsOf(const ScreenKeeper& keeper, int count) {
  std::vector<std::string> rows = keeper.text();
  rows.resize(count);
  return rows;
}

TEST(ScreenKeeperTest, KeepsWhatTheGameDrew) {
  ScreenKeeper keeper(80, 25);
  keeper.write(kGameScreen);
  EXPECT_EQ(rowsOf(keeper, 5), (std::vector<std::string>{
                                   "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97",
                                   "\xe2\x95\x91GOLD:\xe2\x95\x91",
                                   "  Caf\xc3\xa9 \xe4\xb8\xad!",
                                   std::string(69, ' ') + "far right",
                                   "",
                               }));
  EXPECT_TRUE(keeper.onAlternateScreen());
}

// A blank terminal that is sent the painting shows the same cells in the
// same colours, with the cursor and pen where they were: painted again, it
// gives the same bytes, and the game's next output lands alike on both.
TEST(ScreenKeeperTest, ItsPaintingMakesTheSameScreenOnABlankTerminal) {
  ScreenKeeper game(80, 25);
  game.write(kGameScreen);
  ScreenKeeper watcher(80, 25);
  watcher.write(game.paint());
  EXPECT_EQ(watcher.text(), game.text());
  EXPECT_EQ(watcher.paint(), game.paint());
  EXPECT_TRUE(watcher.onAlternateScreen());
  EXPECT_NE(game.paint().find("\x1b[?25l"), std::string::npos) << "the cursor stays hidden";
  const std::string next = "more\x1b[?1049l";
  game.write(next);
  watcher.write(next);
  EXPECT_EQ(watcher.paint(), game.paint());
}

TEST(ScreenKeeperTest, RemembersTheScreenAProgramLeft) {
  ScreenKeeper keeper(80, 25);
  keeper.write("\x1b[?1049h\x1b[HYOU HAVE BEEN KILLED!");
  EXPECT_EQ(keeper.lastProgramScreen()[0], "YOU HAVE BEEN KILLED!") << "on the alternate screen: the screen now";
  // The sequence that leaves it split across two reads.
  keeper.write("\x1b[?10");
  keeper.write("49l\x1b[23;0;0t");
  EXPECT_FALSE(keeper.onAlternateScreen());
  EXPECT_EQ(keeper.text()[0], "");
  EXPECT_EQ(keeper.lastProgramScreen()[0], "YOU HAVE BEEN KILLED!");
  keeper.write("\x1b[?1049h\x1b[H\x1b[2JSTART MENU\x1b[?1049l");
  EXPECT_EQ(keeper.lastProgramScreen()[0], "START MENU");
}

TEST(ScreenKeeperTest, FollowsAResize) {
  ScreenKeeper keeper(80, 25);
  keeper.resize(100, 30);
  keeper.write("\x1b[30;95Hend");
  EXPECT_EQ(keeper.text().size(), 30u);
  EXPECT_EQ(keeper.text()[29], std::string(94, ' ') + "end");
}

}  // namespace
}  // namespace serve
