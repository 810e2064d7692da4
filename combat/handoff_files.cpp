// The hand-off files as combat reads and writes them: at start-up, at every
// end and when the player saves.
#include "handoff_files.h"

namespace combat {

void loadConfiguration(Game& game) { readConfiguration(game.files.read(kConfigFile), game.handOff); }

void loadGameData(Game& game) { readGameData(game.files.read(kGameDataFile), game.handOff); }

void loadCharacter(Game& game) {
  readCharacterFile(game.files.read(kCharacterFile), game.character, game.handOff);
}

// Both files in one batch, OPTIONS.DAT first, with one flush of the folder.
void handOff(Game& game, std::string_view step) {
  const std::string options = optionsContent(step);
  const std::string character = characterFileContent(game.character, game.handOff);
  try {
    game.files.replace({{kOptionsFile, options}, {kCharacterFile, character}});
  } catch (const console::FatalError& error) {
    if (error.file == kOptionsFile) game.files.replace(kCharacterFile, character);
    throw;
  }
}

Step handOffAndEnd(Game& game, std::string_view step) {
  handOff(game, step);
  return Step::End;
}

// The raised values are written from a copy, so the character in memory is
// exactly what it was, whatever its numbers.
void writeSaveFile(Game& game) { game.files.replace(kSaveFile, saveFileContent(game.character)); }

void clearEnemy(Enemy& enemy) {
  const float weaponAttack = enemy.weaponAttack;
  const float maxAttack = enemy.maxAttack;
  enemy = Enemy{};
  enemy.weaponName = std::string(19, ' ');
  enemy.weaponAttack = weaponAttack;
  enemy.maxAttack = maxAttack;
}

}  // namespace combat
