// What the launcher finds in the game folder when it starts, and the files
// it keeps there of its own beside the hand-off files of combat: a second
// name of the character, made with every write between fights, which
// stands in for CHARACTR.BAK while combat runs (CHARACTR.KEP); the game's
// texts for combat kept from fight to fight (GAMEDATA.KEP); and the mark of
// a character that waits in the town (TOWN.DAT).
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"
#include "game/character.h"

namespace zuvav {

inline constexpr std::string_view kKeptCharacterFile = "CHARACTR.KEP";
// GAMEDATA.TMP is a second name of this file before each fight.
inline constexpr std::string_view kKeptGameDataFile = "GAMEDATA.KEP";
inline constexpr std::string_view kTownFile = "TOWN.DAT";

// The character in the folder.
enum class Found {
  Character,   // CHARACTR.BAK with a living character
  Recovered,   // no CHARACTR.BAK, but the copy kept before a fight that was cut off
  Dead,        // a character killed in combat
  Nothing,     // no character at all
  Victor,      // none since the one in play retired in glory (never found in a folder)
  Unreadable,  // a character file that cannot be read: left alone
};

// VORNAL1.SAV as the start menu shows it.
struct SavedGame {
  bool present = false;
  bool readable = false;
  game::Character character;  // with the save's addends taken off
  std::string problem;          // when it cannot be read
  std::optional<std::filesystem::file_time_type> savedAt;
  // A save whose HP are 0 or below holds a dead character, like a dead CHARACTR.BAK.
  bool living() const { return readable && character.hp > 0; }
};

struct FolderState {
  Found found = Found::Nothing;
  game::Character character;
  game::HandOff handOff;
  std::string problem;  // for Unreadable: the file and what is wrong with it
  bool inTown = false;  // a living character that was left resting in the town
  std::optional<std::filesystem::file_time_type> keptAt;  // for Recovered: when the copy was taken
  SavedGame save;
  // The save was written after the copy of a fight that was cut off, so it
  // may hold what that fight won: the player chooses between the two.
  bool saveIsNewerThanKeptCopy() const;
};

FolderState examineFolder(const console::FileStore& files);
SavedGame examineSave(const console::FileStore& files);

// When the file was last written; nothing when it is not there.
std::optional<std::filesystem::file_time_type> modifiedAt(const console::FileStore& files, std::string_view name);
// A file time as the time the clock of the machine tells.
std::time_t toTime(std::filesystem::file_time_type when);

// The texts and switches of a character made or loaded here: a slash
// between values, every switch "OFF".
game::HandOff freshHandOff();

}  // namespace zuvav
