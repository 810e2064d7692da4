// Placeholder until encounter generation lands.
#include "encounters.h"
#include "combat_screen.h"
namespace combat {
Step encounterStart(Game& game) {
  drawFrame(game); drawPanels(game); blankEnemyFields(game); drawEnemyHeading(game); drawValues(game);
  return Step::CommandLoop;
}
void enemyAnnouncement(Game&) {}
}  // namespace combat
