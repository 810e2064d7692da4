// The launcher's own screens between the programs of the game: an error,
// a write that failed, the choice after a fight that was cut off, and what
// the start menu says of the character and the saved game.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "game/character.h"
#include "game_folder.h"
#include "program_runner.h"
#include "screens.h"

namespace zuvav {

// An error: the heading, what happened, and the folder where the game's
// files are left as they are; then a key. ? shows the help and comes back.
void showError(console::Console& console, std::string_view heading, const std::vector<screens::Line>& lines,
               const std::filesystem::path& folder);

// A write of the launcher's own that failed: what could not be done and
// why, then a key. ? shows the help and comes back.
void showWriteFailure(console::Console& console, std::string_view what, const console::FatalError& error);

// The hall of fame could not take the record of `character`: why, and where
// the record waits (`kept`: in SCORES.NEW, else in the launcher's memory
// only); then a key, after which it is tried again. ? shows the help and
// comes back.
void showHallOfFameFailure(console::Console& console, const game::Character& character,
                           const console::FatalError& error, bool kept);

// What a program that ended with an error wrote on its standard error,
// without the line ends behind it.
std::string programMessage(const RunResult& result);
// "(stopped by signal 9, Killed)" or "(exit status 1)"; nothing for a
// program that could not be run.
std::string howItEnded(const RunResult& result);

// The last fight was cut off and the game was saved during it: which copy
// goes on, the newer (the save) first. Esc takes the copy before the fight.
enum class RecoveredCopy { Saved, BeforeTheFight };
RecoveredCopy chooseRecoveredCopy(console::Console& console, const SavedGame& save, const game::Character& kept);

// "ARWEN THE WARRIOR HAS BEEN KILLED." and that a new character can begin.
std::vector<screens::Line> deathNotice(const game::Character& character);
// What the start menu says of the character in play (its name, class, level
// and rank, and its HP): `found` tells what it is, `inTown` whether it rests
// in the town, `recoveredAs` how a recovered character came back; of a
// victor, its glory and that a new character can begin.
std::vector<screens::Line> characterStatus(const game::Character& character, Found found, bool inTown,
                                           std::string_view recoveredAs);
// What the start menu says of the saved game; nothing when there is none.
std::vector<screens::Line> saveStatus(const SavedGame& save);
// Why the saved game cannot be loaded: it cannot be read, or it holds a
// dead character.
std::vector<screens::Line> unreadableSaveNotice(const SavedGame& save);
std::vector<screens::Line> deadSaveNotice(const SavedGame& save);

}  // namespace zuvav
