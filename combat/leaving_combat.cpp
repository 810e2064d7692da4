// Leaving the fight or the program.
#include "leaving_combat.h"

#include "handoff_files.h"

namespace combat {

Step quitGame(Game& game) { return handOffAndEnd(game, kStepQuit); }

}  // namespace combat

// Placeholders until the other exits land.
namespace combat {
Step runAway(Game&) { return Step::CommandLoop; }
Step enterTown(Game&) { return Step::CommandLoop; }
Step saveGame(Game& game) { writeSaveFile(game); return Step::CommandLoop; }
}  // namespace combat
