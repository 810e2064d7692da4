// The game loop: start-up, then one step after another until a step ends
// the program; when the keys run out, the hand-off the moment calls for.
#include "game_loop.h"

#include "command_loop.h"
#include "defeat.h"
#include "encounters.h"
#include "handoff_files.h"
#include "start_up.h"
#include "victory.h"

namespace combat {
namespace {

// Every end the program chooses, the refusal included, has this status.
constexpr int kChosenEndStatus = 0;

void handOffWithoutKeys(Game& game) {
  if (game.character.hp <= 0) {
    switchOffAfterDefeat(game.handOff);
    handOff(game, kStepDead);
    return;
  }
  handOff(game, kStepQuit);
}

}  // namespace

Step runStep(Game& game, Step step) {
  switch (step) {
    case Step::EncounterStart: return encounterStart(game);
    case Step::CommandLoop: return commandLoop(game);
    case Step::EnemyKilled: return enemyKilled(game);
    case Step::CharacterKilled: return characterKilled(game);
    case Step::End: break;
  }
  return Step::End;
}

int runCombat(Game& game, std::string_view commandLine) {
  Step step = startUp(game, commandLine);
  try {
    while (step != Step::End) step = runStep(game, step);
  } catch (const console::InputClosed&) {
    handOffWithoutKeys(game);
  }
  return kChosenEndStatus;
}

}  // namespace combat
