// Start-up. GAMEDATA.TMP and CHARACTR.BAK are deleted only once both have
// been read whole, so a broken CHARACTR.BAK does not take GAMEDATA.TMP with
// it, and a file that fails to read is never deleted.
#include "start_up.h"

#include "handoff_files.h"

namespace combat {

Step startUp(Game& game, std::string_view commandLine) {
  if (commandLine != console::launch::kCombatToken) {
    game.console.writeText(console::launch::kRefusal, true);
    return Step::End;
  }
  game.console.clearScreen();
  loadConfiguration(game);
  game.console.selectScreenMode(game.handOff.videoChoice);
  loadGameData(game);
  loadCharacter(game);
  game.files.remove(kGameDataFile);
  game.files.remove(kCharacterFile);
  return Step::EncounterStart;
}

}  // namespace combat
