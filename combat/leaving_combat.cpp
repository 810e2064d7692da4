// Leaving the fight or the program: running away, the town, saving and
// quitting. The escape chance is a table of one-in-N divisors.
#include "leaving_combat.h"

#include <array>
#include <string>
#include <string_view>

#include "combat_screen.h"
#include "console/text.h"
#include "handoff_files.h"
#include "melee.h"

namespace combat {
namespace {

// The message box holds 28 cells from column 47 to its frame.
constexpr std::size_t kMessageWidth = 28;

// --- Running away ---

// The one-in-N chance by the two levels. A level of exactly 20 counts with
// the levels below it: the stronger odds start only above 20, so a level-20
// character is not yet the veteran that escapes one time in two.
struct EscapeOdds {
  bool characterAbove20;
  bool enemyAbove20;
  float divisor;
};
constexpr std::array<EscapeOdds, 4> kEscapeOdds = {{
    {false, false, 3},
    {false, true, 8},
    {true, false, 2},
    {true, true, 5},
}};

// The masters of the roster are hard to leave behind, whatever the levels.
struct ClassOdds {
  std::string_view enemyClass;
  float divisor;
};
constexpr std::array<ClassOdds, 2> kClassOdds = {{
    {"MASTER", 15},
    {"PROGRAMMER", 35},
}};

constexpr float kLevelLine = 20;

float escapeDivisor(const Game& game) {
  for (const ClassOdds& odds : kClassOdds) {
    if (odds.enemyClass == game.enemy.className) return odds.divisor;
  }
  const bool characterAbove = game.character.level > kLevelLine;
  const bool enemyAbove = game.enemy.level > kLevelLine;
  for (const EscapeOdds& odds : kEscapeOdds) {
    if (odds.characterAbove20 == characterAbove && odds.enemyAbove20 == enemyAbove) return odds.divisor;
  }
  return kEscapeOdds[0].divisor;  // not reached: the table covers all four cases
}

// Left standing in the command loop until the next message clears it.
Step noOneHereNotice(Game& game) {
  notice(game, "THERE'S NO ONE HERE!");
  return Step::CommandLoop;
}

// --- Saving ---

// The file could not be written: the old save stays whole, the player is
// told why, and the game goes on.
Step saveFailedNotice(Game& game, const console::FatalError& error) {
  clearMessageBox(game);
  startMessage(game, kMessageFirstRow, console::color::kLightRed);
  game.console.writeText("SAVE FAILED!");
  writeMessage(game, kMessageFirstRow + 1, console::upperCase(error.reason).substr(0, kMessageWidth));
  pressAnyKey(game, 19);
  clearMessageBox(game);
  return Step::CommandLoop;
}

}  // namespace

Step runAway(Game& game) {
  if (!game.enemy.present()) return noOneHereNotice(game);
  game.rolls.escapeDivisor = escapeDivisor(game);
  game.rolls.escapeRoll =
      console::floorValue(game.console.randomUnit() * static_cast<double>(game.rolls.escapeDivisor) + 1);
  const bool escaped = game.rolls.escapeRoll == 1;
  if (escaped) clearEnemy(game.enemy);  // the panel keeps the old enemy until the next encounter redraws it
  notice(game, escaped ? "YOU ESCAPED THE FIGHT!" : "YOU DID NOT ESCAPE!");
  clearMessageBox(game);
  return escaped ? Step::EncounterStart : enemyAttack(game);
}

Step enterTown(Game& game) {
  const bool refused = game.enemy.present();
  notice(game, refused ? "NOT IN COMBAT" : "ENTERING TOWN");
  clearMessageBox(game);
  return refused ? Step::CommandLoop : handOffAndEnd(game, kStepTown);
}

Step saveGame(Game& game) {
  try {
    writeSaveFile(game);
  } catch (const console::FatalError& error) {
    return saveFailedNotice(game, error);
  }
  return Step::CommandLoop;
}

Step quitGame(Game& game) { return handOffAndEnd(game, kStepQuit); }

}  // namespace combat
