// Reading what the game folder holds.
#include "game_folder.h"

#include <chrono>
#include <system_error>

#include "game/handoff_files.h"

namespace zuvav {
namespace {

// Builds the launcher's picture of the game folder, starting with the save, which is examined
// whatever the character files hold. CHARACTR.BAK comes next, and the kept copy is looked at only
// where CHARACTR.BAK does not exist. A character file that is there but cannot be read ends the
// search as Unreadable, so a damaged CHARACTR.BAK is not hidden behind the kept copy. A damaged
// save is told in its own SavedGame and leaves the character's state alone.
bool readCharacter(const console::FileStore& files, std::string_view name, FolderState& state) {
  try {
    state.handOff = freshHandOff();
    game::readCharacterFile(files.read(name), state.character, state.handOff, name);
    return true;
  } catch (const console::FatalError& error) {
    state.found = Found::Unreadable;
    state.problem = error.what();
    return false;
  }
}

}  // namespace

bool FolderState::saveIsNewerThanKeptCopy() const {
  // Strictly later: equal times, or a time that could not be read, count as not newer.
  return found == Found::Recovered && save.living() && save.savedAt && keptAt && *save.savedAt > *keptAt;
}

SavedGame examineSave(const console::FileStore& files) {
  SavedGame save;
  save.present = files.exists(game::kSaveFile);
  if (!save.present) return save;
  save.savedAt = modifiedAt(files, game::kSaveFile);
  try {
    save.character = game::readSaveFile(files.read(game::kSaveFile));
    save.readable = true;
  } catch (const console::FatalError& error) {
    save.problem = error.what();
  }
  return save;
}

FolderState examineFolder(const console::FileStore& files) {
  FolderState state;
  state.save = examineSave(files);
  if (files.exists(game::kCharacterFile)) {
    if (!readCharacter(files, game::kCharacterFile, state)) return state;
    state.found = state.character.hp > 0 ? Found::Character : Found::Dead;
    // The town mark counts only beside a living CHARACTR.BAK; a dead or recovered character has
    // inTown false.
    state.inTown = state.found == Found::Character && files.exists(kTownFile);
  } else if (files.exists(kKeptCharacterFile)) {
    if (!readCharacter(files, kKeptCharacterFile, state)) return state;
    state.found = state.character.hp > 0 ? Found::Recovered : Found::Dead;
    state.keptAt = modifiedAt(files, kKeptCharacterFile);
  }
  return state;
}

std::optional<std::filesystem::file_time_type> modifiedAt(const console::FileStore& files, std::string_view name) {
  std::error_code error;
  const auto when = std::filesystem::last_write_time(files.folder() / std::string(name), error);
  if (error) return std::nullopt;
  return when;
}

std::time_t toTime(std::filesystem::file_time_type when) {
  using std::chrono::system_clock;
  // The file clock may count from another epoch, so the time goes through to_sys before it becomes
  // a time_t.
  return system_clock::to_time_t(
      std::chrono::time_point_cast<system_clock::duration>(std::chrono::file_clock::to_sys(when)));
}

game::HandOff freshHandOff() {
  game::HandOff h;
  h.cfgText1 = "VORNAL KEEPER";
  h.cfgText3 = "1.01";
  h.separatorText = "/";
  h.switches.fill("OFF");
  return h;
}

}  // namespace zuvav
