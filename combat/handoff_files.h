// The reads and writes of the hand-off files that the combat program does.
#pragma once

#include <string_view>

#include "game/handoff_files.h"
#include "game_state.h"

namespace combat {

// Reads VORNAL1.CFG into cfgText1, videoChoice and cfgText3.
void loadConfiguration(Game& game);
// Reads GAMEDATA.TMP. Start-up deletes it once CHARACTR.BAK has been read too.
void loadGameData(Game& game);
// Reads CHARACTR.BAK into the character, separatorText, gameText3 and the
// switches. Start-up deletes it after reading.
void loadCharacter(Game& game);

// Writes OPTIONS.DAT with the step, then CHARACTR.BAK from the current
// values. When OPTIONS.DAT cannot be written, CHARACTR.BAK is still written
// before the failure ends the program, so the character is not lost with it.
void handOff(Game& game, std::string_view step);
// The hand-off, then the end of the program.
Step handOffAndEnd(Game& game, std::string_view step);

// Writes VORNAL1.SAV; the character's values are unchanged afterwards.
void writeSaveFile(Game& game);

// No enemy present: texts empty, numbers 0, weaponName nineteen blanks;
// weaponAttack and maxAttack keep their values.
void clearEnemy(Enemy& enemy);

}  // namespace combat
