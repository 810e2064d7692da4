// The command loop's dispatch: Enter and Esc are tested as read, letters
// after upper-casing.
#include "command_loop.h"

#include <array>

#include "combat_screen.h"
#include "console/text.h"
#include "leaving_combat.h"
#include "melee.h"
#include "spells.h"
#include "stats_view.h"

namespace combat {
namespace {

struct Command {
  char key;
  Step (*run)(Game&);
};

// Keys must be upper case, because the lookup compares them with the upper-cased key. Each command
// returns the step that follows it.
constexpr std::array<Command, 7> kCommands = {{
    {'F', playerAttack},
    {'C', castSpell},
    {'V', viewStats},
    {'R', runAway},
    {'T', enterTown},
    {'S', saveGame},
    {'Q', quitGame},
}};

}  // namespace

Step commandLoop(Game& game) {
  drawValues(game);
  game.menuKey = game.console.readKey();
  // With an enemy present Enter falls through, matches no command and only leads to another pass,
  // so a fight cannot be skipped this way.
  if (game.menuKey == console::kEnter && !game.enemy.present()) return Step::EncounterStart;
  const char key = console::upperCase(game.menuKey);
  for (const Command& command : kCommands) {
    if (command.key == key) return command.run(game);
  }
  if (game.menuKey == console::kEsc) return quitGame(game);
  return Step::CommandLoop;
}

}  // namespace combat
