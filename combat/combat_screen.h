// The combat screen: a double-line frame around four boxes (character panel,
// enemy panel, menu box, message box), the labels and values of the panels,
// and the drawing operations the rest of the program calls.
#pragma once

#include <string_view>

#include "console/vocabulary.h"
#include "game_state.h"

namespace combat {

// The message box: messages start at column 47 on rows 16 to 21; clearing
// covers columns 46 to 74 of those rows.
inline constexpr int kMessageColumn = 47;
inline constexpr int kMessageFirstRow = 16;
inline constexpr int kMessageLastRow = 21;

// Colour 7, clear the screen, then the 23 frame rows. The colour stays 7.
void drawFrame(Game& game);
// Every label and value of both panels, the menu and the box titles. Ends in colour 15.
void drawPanels(Game& game);
// The values that change during a run, of both panels. Ends in colour 15.
void drawValues(Game& game);
// The enemy's name, class and level, in colour 15.
void drawEnemyHeading(Game& game);
// 29 blanks from column 46 on each of rows 16 to 21; the colour is not changed.
void clearMessageBox(Game& game);
// Blanks the twelve enemy value fields, name, class and level included.
void blankEnemyFields(Game& game);
// Blanks the nine character value fields (not name, class or level).
void blankCharacterFields(Game& game);

// Writes text at a row of the message box, from column 47, in the current colour.
void writeMessage(Game& game, int row, std::string_view text);
// Moves to a row of the message box and sets the colour: the common start of a message line.
void startMessage(Game& game, int row, int colorNumber);
// "PRESS ANY KEY" in colour 15 at a row of the message box, then one key into anyKey.
void pressAnyKey(Game& game, int row);
// A notice: the box cleared, the text in colour 12 at row 16, then
// "PRESS ANY KEY" at row 18 and one key.
void notice(Game& game, std::string_view text);

}  // namespace combat
