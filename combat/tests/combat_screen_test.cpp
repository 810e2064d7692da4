// The combat screen as the player sees it: the frame, both panels, the menu
// and the message box at the first key of an encounter, with and without an
// enemy, cell by cell with colours; the blanking operations; the colours the
// drawing operations leave in force.
#include "combat/combat_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/encounters.h"
#include "combat_fixture.h"
#include "screen_picture.h"

namespace {

using testing_support::CombatFixture;
using testing_support::drawForRoll;
using testing_support::expectColors;
using testing_support::expectRows;
using testing_support::KeyWaits;

// The sample character against an apprentice mage drawn at its minima.
const std::vector<std::string> kEnemyScreen = {
    "    ╔══════════════════════════════════╦══════════════════════════════════╗",
    "  ╔═╝  NAME:  ARWEN                    ║    NAME:  APPRENTICE MAGE        ╚═╗",
    "  ║    CLASS: WARRIOR                  ║    CLASS: MAGIC USER               ║",
    "  ║    LEVEL: 1                        ║    LEVEL: 1                        ║",
    "  ╠════════════════════════════════════╬════════════════════════════════════╣",
    "  ║  EXPERIENCE: 0       GOLD: 100     ║  EXPERIENCE: 28      GOLD: 1275    ║",
    "  ║       WEAPON:  LONG SWORD          ║       WEAPON:  DAGGER              ║",
    "  ║        HP   100 / 250              ║        HP   600 / 600              ║",
    "  ║        SP   0 / 0                  ║        SP   6500 / 6500            ║",
    "  ║                                    ║                                    ║",
    "  ║  STRENGTH = 10  INTELLIGENCE = 8   ║  STRENGTH = 5   INTELLIGENCE = 8   ║",
    "  ║  AGILITY = 9    LUCK = 7           ║  AGILITY = 5    LUCK = 5           ║",
    "  ╠════════════════════════════════════╩══╦═════════════════════════════════╣",
    "  ║              MENU OPTIONS             ║           MESSAGE BOX           ║",
    "  ╠═══════════════════════════════════════╬═════════════════════════════════╣",
    "  ║            (F) FIGHT                  ║   YOU ARE FIGHTING A LEVEL 1    ║",
    "  ║            (C) CAST SPELL             ║   APPRENTICE MAGE               ║",
    "  ║            (V) VIEW STATS             ║                                 ║",
    "  ║            (T) ENTER TOWN             ║   PRESS ANY KEY                 ║",
    "  ║            (R) RUN AWAY               ║                                 ║",
    "  ║            (S) SAVE GAME              ║                                 ║",
    "  ╚═╗          (Q) QUIT GAME              ║                               ╔═╝",
    "    ╚═════════════════════════════════════╩═══════════════════════════════╝",
};

// 7 light grey, 9 light blue, A light green, B light cyan, C light red,
// E yellow, F bright white; blanks are dots.
const std::vector<std::string> kEnemyColors = {
    "....77777777777777777777777777777777777777777777777777777777777777777777777.....",
    "..777..CCCCC..FFFFF....................7....CCCCC..FFFFFFFFFF.FFFF........777...",
    "..7....CCCCCC.FFFFFFF..................7....CCCCCC.FFFFF.FFFF...............7...",
    "..7....CCCCCC.F........................7....CCCCCC.F........................7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7..BBBBBBBBBBB.F.......EEEEE.FFF.....7..BBBBBBBBBBB.FF......EEEEE.FFFF....7...",
    "..7.......AAAAAAA..AAAA.AAAAA..........7.......AAAAAAA..AAAAAA..............7...",
    "..7........FF...FFF.F.FFF..............7........FF...FFF.F.FFF..............7...",
    "..7........FF...F.F.F..................7........FF...FFFF.F.FFFF............7...",
    "..7....................................7....................................7...",
    "..7..FFFFFFFF.F.FF..FFFFFFFFFFFF.F.F...7..FFFFFFFF.F.F...FFFFFFFFFFFF.F.F...7...",
    "..7..FFFFFFF.F.F....FFFF.F.F...........7..FFFFFFF.F.F....FFFF.F.F...........7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7..............9999.9999999.............7...........9999999.999...........7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7............BBB.BBBBB..................7...CCC.CCC.CCCCCCCC.C.CCCCC.C....7...",
    "..7............BBB.BBBB.BBBBB.............7...CCCCCCCCCC.CCCC...............7...",
    "..7............BBB.BBBB.BBBBB.............7.................................7...",
    "..7............BBB.BBBBB.BBBB.............7...FFFFF.FFF.FFF.................7...",
    "..7............BBB.BBB.BBBB...............7.................................7...",
    "..7............BBB.BBBB.BBBB..............7.................................7...",
    "..777..........FFF.FFFF.FFFF..............7...............................777...",
    "....77777777777777777777777777777777777777777777777777777777777777777777777.....",
};

// No enemy at the first encounter: the enemy panel keeps its labels and
// shows an empty name, class and weapon and zeros.
const std::vector<std::string> kNoBattleScreen = {
    "    ╔══════════════════════════════════╦══════════════════════════════════╗",
    "  ╔═╝  NAME:  ARWEN                    ║    NAME:                         ╚═╗",
    "  ║    CLASS: WARRIOR                  ║    CLASS:                          ║",
    "  ║    LEVEL: 1                        ║    LEVEL: 0                        ║",
    "  ╠════════════════════════════════════╬════════════════════════════════════╣",
    "  ║  EXPERIENCE: 0       GOLD: 100     ║  EXPERIENCE: 0       GOLD: 0       ║",
    "  ║       WEAPON:  LONG SWORD          ║       WEAPON:                      ║",
    "  ║        HP   100 / 250              ║        HP   0 / 0                  ║",
    "  ║        SP   0 / 0                  ║        SP   0 / 0                  ║",
    "  ║                                    ║                                    ║",
    "  ║  STRENGTH = 10  INTELLIGENCE = 8   ║  STRENGTH = 0   INTELLIGENCE = 0   ║",
    "  ║  AGILITY = 9    LUCK = 7           ║  AGILITY = 0    LUCK = 0           ║",
    "  ╠════════════════════════════════════╩══╦═════════════════════════════════╣",
    "  ║              MENU OPTIONS             ║           MESSAGE BOX           ║",
    "  ╠═══════════════════════════════════════╬═════════════════════════════════╣",
    "  ║            (F) FIGHT                  ║   NO BATTLE                     ║",
    "  ║            (C) CAST SPELL             ║                                 ║",
    "  ║            (V) VIEW STATS             ║   PRESS ANY KEY                 ║",
    "  ║            (T) ENTER TOWN             ║                                 ║",
    "  ║            (R) RUN AWAY               ║                                 ║",
    "  ║            (S) SAVE GAME              ║                                 ║",
    "  ╚═╗          (Q) QUIT GAME              ║                               ╔═╝",
    "    ╚═════════════════════════════════════╩═══════════════════════════════╝",
};

// Colour picture for the screen without an enemy, one character per cell, the first string being
// row 1. It departs from kEnemyColors only where text differs: the empty name, class and weapon
// are dots, the zeros are F, and PRESS ANY KEY stands on row 18 instead of 19 because NO BATTLE
// takes one line where the enemy announcement takes two.
const std::vector<std::string> kNoBattleColors = {
    "....77777777777777777777777777777777777777777777777777777777777777777777777.....",
    "..777..CCCCC..FFFFF....................7....CCCCC.........................777...",
    "..7....CCCCCC.FFFFFFF..................7....CCCCCC..........................7...",
    "..7....CCCCCC.F........................7....CCCCCC.F........................7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7..BBBBBBBBBBB.F.......EEEEE.FFF.....7..BBBBBBBBBBB.F.......EEEEE.F.......7...",
    "..7.......AAAAAAA..AAAA.AAAAA..........7.......AAAAAAA......................7...",
    "..7........FF...FFF.F.FFF..............7........FF...F.F.F..................7...",
    "..7........FF...F.F.F..................7........FF...F.F.F..................7...",
    "..7....................................7....................................7...",
    "..7..FFFFFFFF.F.FF..FFFFFFFFFFFF.F.F...7..FFFFFFFF.F.F...FFFFFFFFFFFF.F.F...7...",
    "..7..FFFFFFF.F.F....FFFF.F.F...........7..FFFFFFF.F.F....FFFF.F.F...........7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7..............9999.9999999.............7...........9999999.999...........7...",
    "..777777777777777777777777777777777777777777777777777777777777777777777777777...",
    "..7............BBB.BBBBB..................7...CC.CCCCCC.....................7...",
    "..7............BBB.BBBB.BBBBB.............7.................................7...",
    "..7............BBB.BBBB.BBBBB.............7...FFFFF.FFF.FFF.................7...",
    "..7............BBB.BBBBB.BBBB.............7.................................7...",
    "..7............BBB.BBB.BBBB...............7.................................7...",
    "..7............BBB.BBBB.BBBB..............7.................................7...",
    "..777..........FFF.FFFF.FFFF..............7...............................777...",
    "....77777777777777777777777777777777777777777777777777777777777777777777777.....",
};

// The first key wait of an encounter that rolls `roll` of 40, with every
// set-up draw 0.
console::Screen firstScreen(CombatFixture& f, int roll) {
  // Has to be set up before encounterStart runs: it keeps a picture of the screen at each key
  // wait, and the screen wanted here is the one standing while the key is awaited, not the one
  // left after the call.
  KeyWaits shown(f.keys);
  // The encounter roll is the first draw taken, so it is queued alone. All later draws fall
  // through to the fixed 0.0 set on the next line, which puts a rolled enemy at its minima, such
  // as HP 600 and gold 1275 for the apprentice mage.
  f.draws->push(drawForRoll(roll, 40));
  f.draws->setThen(0.0);
  f.keys.pushKeys("x");
  combat::encounterStart(f.game);
  // Guards the claim that the announcement waits for exactly one key. EXPECT is used because the
  // ASSERT macros need a function returning void, and this one returns a screen.
  EXPECT_EQ(shown.screens.size(), 1u);
  // Returned by value, so the picture outlives the local recorder and does not change when the
  // caller goes on drawing on the fixture's console.
  return shown.at(0);
}

// Checks text only, not colours, from the row after lastRow down to kMaxRows, whatever screen mode
// is in force. With lastRow 23 the first row looked at is 24; with lastRow equal to kMaxRows
// nothing is checked.
void expectBlankBelow(const console::Screen& screen, int lastRow) {
  for (int row = lastRow + 1; row <= console::Screen::kMaxRows; ++row) {
    EXPECT_EQ(testing_support::trimmedRow(screen, row), "") << "row " << row;
  }
}

TEST(FirstScreen, WithAnEnemy) {
  CombatFixture f;
  // Roll 1 of 40 brings the apprentice mage, the enemy drawn in kEnemyScreen. Another roll would
  // need its own pair of pictures.
  const console::Screen screen = firstScreen(f, 1);
  expectRows(screen, 1, kEnemyScreen);
  expectColors(screen, 1, kEnemyColors);
  // The frame's bottom edge is row 23, the last string of the picture, so this covers the rows
  // that expectRows and expectColors do not reach.
  expectBlankBelow(screen, 23);
}

TEST(FirstScreen, WithoutAnEnemy) {
  CombatFixture f;
  // Roll 5 is one that brings no enemy. The character's half must come out just as in the test
  // above, and only the enemy panel and the message box differ.
  const console::Screen screen = firstScreen(f, 5);
  expectRows(screen, 1, kNoBattleScreen);
  expectColors(screen, 1, kNoBattleColors);
  expectBlankBelow(screen, 23);
}

// The rebuild at an encounter start leaves nothing of what stood before,
// in the 80 by 30 mode as well: rows 24 to 30 stay empty.
TEST(FirstScreen, TheRebuildClearsEverythingThatStoodBefore) {
  CombatFixture f;
  // Comes before the fill, which runs down to row 30 and needs the taller mode to be in force.
  f.console.selectScreenMode("1");
  // Neither colour 13 (D in a colour picture) nor the # sign occurs in the expected pictures, so a
  // cell the rebuild failed to clear fails the comparison, whether it lies inside the frame or
  // below it.
  f.console.setColor(13);
  for (int row = 1; row <= 30; ++row) {
    f.console.moveCursor(row, 1);
    f.console.writeText(std::string(80, '#'));
  }
  const console::Screen screen = firstScreen(f, 1);
  // The rebuild must clear the screen without dropping back to another mode. If it did, the rows
  // below the frame would no longer be the ones filled above.
  EXPECT_EQ(screen.rows(), 30);
  expectRows(screen, 1, kEnemyScreen);
  expectColors(screen, 1, kEnemyColors);
  expectBlankBelow(screen, 23);
}

// After a kill both panels lose their values; the labels, the character's
// name, class and level and the frame stay.
TEST(Blanking, TheEnemyAndCharacterFieldsAndNothingElse) {
  CombatFixture f;
  // Called for what it leaves on the fixture's screen, a full frame with both panels filled in.
  // The returned picture is not needed, since the test looks at the live screen afterwards.
  firstScreen(f, 1);
  // A colour set by the caller has to survive both blankings, which the check after them confirms.
  // A blanking that left its own colour in force would change how the caller's next text appears.
  f.console.setColor(12);
  combat::blankEnemyFields(f.game);
  combat::blankCharacterFields(f.game);
  EXPECT_EQ(f.screen().color(), 12);
  // Only rows 1 to 13 are compared, down to the divider above the menu and message box. The equals
  // signs belong to the labels and stay, while the slash between current and maximum points is
  // part of the value and goes. The enemy loses name, class and level too, unlike the character.
  expectRows(f.screen(), 1, {
      "    ╔══════════════════════════════════╦══════════════════════════════════╗",
      "  ╔═╝  NAME:  ARWEN                    ║    NAME:                         ╚═╗",
      "  ║    CLASS: WARRIOR                  ║    CLASS:                          ║",
      "  ║    LEVEL: 1                        ║    LEVEL:                          ║",
      "  ╠════════════════════════════════════╬════════════════════════════════════╣",
      "  ║  EXPERIENCE:         GOLD:         ║  EXPERIENCE:         GOLD:         ║",
      "  ║       WEAPON:                      ║       WEAPON:                      ║",
      "  ║        HP                          ║        HP                          ║",
      "  ║        SP                          ║        SP                          ║",
      "  ║                                    ║                                    ║",
      "  ║  STRENGTH =     INTELLIGENCE =     ║  STRENGTH =     INTELLIGENCE =     ║",
      "  ║  AGILITY =      LUCK =             ║  AGILITY =      LUCK =             ║",
      "  ╠════════════════════════════════════╩══╦═════════════════════════════════╣",
  });
}

// drawValues writes the values over what stands, in their colours: a lower
// HP shows at once, and the weapon in light green.
TEST(Values, DrawValuesShowsTheCurrentValuesOfBothSides) {
  CombatFixture f;
  // The old values must already stand on the screen, because the expected texts below depend on
  // what the new ones cover and what they leave.
  firstScreen(f, 1);
  f.game.character.hp = 99;
  f.game.character.gold = 2500;
  f.game.character.weaponName = "AXE";
  f.game.enemy.hp = 12;
  f.game.enemy.luck = 7;
  combat::drawValues(f.game);
  // 99 / 250 is one cell shorter than the 100 / 250 it replaces, so the old final 0 in column 25
  // must be covered by a blank. Otherwise the line would read 99 / 2500.
  EXPECT_EQ(f.screen().text(8, 12, 39), "HP   99 / 250               ");
  EXPECT_EQ(f.screen().text(8, 49, 76), "HP   12 / 600               ");
  EXPECT_EQ(f.screen().text(6, 26, 39), "GOLD: 2500    ");
  // A text covers just its own length: AXE replaces the first three letters of LONG SWORD, and G
  // SWORD remains. A caller changing to a shorter weapon name has to blank the field first if the
  // old tail must go.
  EXPECT_EQ(f.screen().text(7, 11, 39), "WEAPON:  AXEG SWORD          ");  // no blanking before a write
  EXPECT_EQ(testing_support::colorRow(f.screen(), 7, 20, 22), "AAA");
  EXPECT_EQ(f.screen().text(12, 58, 66), "LUCK = 7 ");
  // The values end in bright white, although the weapon is written in light green, so code that
  // writes next must set its own colour if it wants another.
  EXPECT_EQ(f.screen().color(), 15);
}

// A redraw of the values is left out only where it would change nothing:
// after each change between two redraws, the screen, the cursor and the
// colour are those of a redraw that writes everything.
TEST(Values, ARedrawLeftOutLeavesWhatAFullRedrawLeaves) {
  struct Case {
    const char* between;
    // A plain function pointer, so that combat::blankEnemyFields and lambdas without captures both
    // fit in the table.
    void (*change)(combat::Game&);
  };
  // The changes reach the screen by different routes. Some alter cells, cursor or colour and no
  // value, so comparing values alone would not notice them. The separator is kept in handOff,
  // outside both fighters. The long weapon name has 22 characters, more than the 20 cells from
  // column 57 to the panel's last column, 76.
  const std::vector<Case> cases = {
      {"nothing", [](combat::Game&) {}},
      {"the cursor and colour moved", [](combat::Game& g) { g.console.moveCursor(20, 50); g.console.setColor(12); }},
      {"a field written over", [](combat::Game& g) { g.console.moveCursor(8, 16); g.console.writeText("XXXX"); }},
      {"the enemy fields blanked", combat::blankEnemyFields},
      {"an HP value", [](combat::Game& g) { g.character.hp = 42; }},
      {"minus zero for zero", [](combat::Game& g) { g.enemy.luck = -0.0f; }},
      {"the weapon", [](combat::Game& g) { g.enemy.weaponName = "STAFF OF ANCIENT KINGS"; }},
      {"the separator", [](combat::Game& g) { g.handOff.separatorText = " OF "; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    CombatFixture left;
    CombatFixture full;
    // Both fixtures go through the same encounter, first redraw and change, so any difference
    // found at the end can come only from the last redraw.
    for (CombatFixture* f : {&left, &full}) {
      firstScreen(*f, 1);
      // Gives the game a redraw to remember. Without it the later call on the left fixture might
      // have nothing to compare with and would write everything, proving nothing about leaving
      // writes out.
      combat::drawValues(f->game);
      c.change(f->game);
    }
    combat::drawValues(left.game);
    full.game.valuesShown = combat::ValuesShown{};  // nothing remembered: everything is written
    combat::drawValues(full.game);
    // Text and colours are compared down to kMaxRows, not just inside the panels, so a stray write
    // elsewhere is caught too. Blank cells appear as dots in a colour row, so their colours are
    // not compared.
    for (int row = 1; row <= console::Screen::kMaxRows; ++row) {
      EXPECT_EQ(left.screen().rowText(row), full.screen().rowText(row)) << row;
      EXPECT_EQ(testing_support::colorRow(left.screen(), row, 1, 80), testing_support::colorRow(full.screen(), row, 1, 80)) << row;
    }
    // The next write starts from the cursor and colour in force. A redraw that is left out must
    // therefore still put both where a full one would, as in the case that moves the cursor to row
    // 20, column 50 and sets colour 12.
    EXPECT_EQ(left.screen().cursorRow(), full.screen().cursorRow());
    EXPECT_EQ(left.screen().cursorColumn(), full.screen().cursorColumn());
    EXPECT_EQ(left.screen().color(), full.screen().color());
  }
}

// The colour each operation leaves in force for the next write.
TEST(Colors, WhatTheDrawingOperationsLeaveInForce) {
  CombatFixture f;
  struct Case {
    const char* operation;
    void (*run)(combat::Game&);
    int after;  // -1: the colour before
  };
  // The drawing operations leave a fixed colour, 7 after the frame and 15 after the others,
  // whereas the three that clear or blank keep the caller's. All run in turn on one fixture,
  // starting with the frame.
  const std::vector<Case> cases = {
      {"drawFrame", combat::drawFrame, 7},
      {"drawPanels", combat::drawPanels, 15},
      {"drawValues", combat::drawValues, 15},
      {"drawEnemyHeading", combat::drawEnemyHeading, 15},
      {"clearMessageBox", combat::clearMessageBox, -1},
      {"blankEnemyFields", combat::blankEnemyFields, -1},
      {"blankCharacterFields", combat::blankCharacterFields, -1},
  };
  for (const Case& c : cases) {
    // Set again before each case, so no case depends on the one before. As 13 is neither 7 nor 15,
    // an operation that fails to set its colour shows up.
    f.console.setColor(13);
    c.run(f.game);
    // The -1 entries stand for the 13 set above: clearMessageBox must give 13, drawFrame must give
    // 7.
    EXPECT_EQ(f.screen().color(), c.after < 0 ? 13 : c.after) << c.operation;
  }
}

}  // namespace
