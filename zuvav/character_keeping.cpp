// The launcher's writes of the character and of what combat reads.
#include "character_keeping.h"

#include <vector>

#include "game/handoff_files.h"
#include "game_folder.h"

namespace zuvav {
namespace {

constexpr int kMinRowsForTallScreen = 30;

std::string characterContent(const Player& player) {
  return game::characterFileContent(player.character, player.handOff);
}

// CHARACTR.KEP is a second name of CHARACTR.BAK, made in the same batch as
// whatever the launcher writes between fights and so on the disk before a
// fight begins: combat takes CHARACTR.BAK away at its start, and the kept
// copy is then the character's one name until the fight hands it back.
console::FileStore::Replacement keptCopy(std::string_view character) {
  return {kKeptCharacterFile, character, game::kCharacterFile};
}

}  // namespace

std::string videoChoiceFor(int rows) { return rows >= kMinRowsForTallScreen ? "1" : "2"; }

// One batch with one flush of the folder, and only what changed: VORNAL1.CFG
// stays the same from fight to fight, and so do CHARACTR.BAK and its kept
// copy when the fight or the town before wrote them as they are.
// GAMEDATA.TMP, the same texts for every fight, is a second name of
// GAMEDATA.KEP: a crash that takes it away loses nothing, so a fight that
// needs nothing else written starts without waiting for the disk. Nothing
// is copied, and combat's start-up, which deletes GAMEDATA.TMP and
// CHARACTR.BAK, only takes names away. CHARACTR.BAK comes before its copy:
// whatever happens next, it is the newest copy there is.
void prepareCombat(const console::FileStore& files, const Player& player, int terminalRows) {
  game::HandOff written = freshHandOff();
  written.videoChoice = videoChoiceFor(terminalRows);
  const std::string configuration = game::configurationContent(written);
  const std::string gameData = game::gameDataContent(written);
  const std::string character = characterContent(player);
  std::vector<console::FileStore::Replacement> batch;
  if (!files.holds(game::kConfigFile, configuration)) batch.push_back({game::kConfigFile, configuration});
  if (!files.holds(kKeptGameDataFile, gameData)) batch.push_back({kKeptGameDataFile, gameData});
  batch.push_back({game::kGameDataFile, gameData, kKeptGameDataFile, false});
  if (!files.holds(game::kCharacterFile, character)) batch.push_back({game::kCharacterFile, character});
  batch.push_back(keptCopy(character));
  files.replace(batch);
  if (files.exists(kTownFile)) files.remove(kTownFile);
}

void keepCharacter(const console::FileStore& files, const Player& player) {
  const std::string content = characterContent(player);
  files.replace({{game::kCharacterFile, content}, keptCopy(content)});
}

void markInTown(const console::FileStore& files, const Player& player) {
  files.replace({keptCopy(characterContent(player)), {kTownFile, game::optionsContent(game::kStepTown)}});
}

void removeCharacter(const console::FileStore& files, const game::Character& retired) {
  for (const std::string_view name : {kKeptCharacterFile, game::kCharacterFile, kTownFile}) {
    if (files.exists(name)) files.remove(name);
  }
  const SavedGame save = examineSave(files);
  if (save.readable && isSameCharacter(retired, save.character)) files.remove(game::kSaveFile);
}

FightOutcome readFightOutcome(const console::FileStore& files,
                              const std::optional<console::FileStore::Identity>& earlierStep, Player before) {
  if (earlierStep && files.identity(game::kOptionsFile) == earlierStep) {
    throw console::FatalError("Left from an earlier fight", std::string(game::kOptionsFile));
  }
  FightOutcome outcome{game::readOptions(files.read(game::kOptionsFile)), std::move(before)};
  game::readCharacterFile(files.read(game::kCharacterFile), outcome.player.character, outcome.player.handOff);
  return outcome;
}

void keepFightOutcome(const console::FileStore& files, const Player& player) {
  try {
    files.replace({keptCopy(characterContent(player))});
  } catch (const console::FatalError&) {
  }
}

bool isSameCharacter(const game::Character& inPlay, const game::Character& saved) {
  return inPlay.name == saved.name && inPlay.classCode == saved.classCode && inPlay.className == saved.className;
}

}  // namespace zuvav
