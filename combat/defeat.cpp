// The defeat. The panels keep the values from before the fatal blow.
#include "defeat.h"

#include "combat_screen.h"
#include "handoff_files.h"

namespace combat {

void switchOffAfterDefeat(HandOff& handOff) {
  // Switch numbers start at 1 and the array at 0, so switch8 is index 7.
  for (int number = 1; number <= 8; ++number) handOff.switches[number - 1] = "OFF";
}

Step characterKilled(Game& game) {
  clearMessageBox(game);
  startMessage(game, 16, console::color::kLightRed);
  game.console.writeText("YOU HAVE BEEN KILLED!");
  writeMessage(game, 17, "TIME TO MEET THE REAPER!");
  pressAnyKey(game, 19);

  clearMessageBox(game);
  startMessage(game, 16, console::color::kLightRed);
  // The class name continues on the same row, at the cursor.
  game.console.writeText("YOU PATHETIC ");
  game.console.writeText(game.character.className);
  writeMessage(game, 17, "YOU FAILED IN YOUR QUEST!");
  pressAnyKey(game, 19);

  // Must come before handOffAndEnd, which receives the game with these switches already off. Both
  // screens have been read by then.
  switchOffAfterDefeat(game.handOff);
  return handOffAndEnd(game, kStepDead);
}

}  // namespace combat
