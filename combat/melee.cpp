// The melee exchange. Each blow takes exactly one draw, the character's
// first; a killing blow leaves the enemy's draw untaken.
#include "melee.h"

#include "combat_screen.h"
#include "console/game_number.h"
#include "console/text.h"

namespace combat {

float damageRoll(Game& game, float maxAttack) {
  return console::floorValue(game.console.randomUnit() * static_cast<double>(maxAttack) + 1);
}

Step playerAttack(Game& game) {
  if (!game.enemy.present()) return Step::CommandLoop;
  clearMessageBox(game);
  game.rolls.playerDamage = damageRoll(game, game.character.maxAttack);
  if (game.rolls.playerDamage == 1) {
    startMessage(game, 16, console::color::kLightRed);
    game.console.writeText("YOU MISSED!", true);
    game.console.setColor(console::color::kBrightWhite);
    return enemyAttack(game);  // a miss is answered like a hit
  }
  startMessage(game, 16, console::color::kLightRed);
  game.console.writeText("YOU HIT FOR");
  game.console.writeNumber(game.rolls.playerDamage, true);
  game.console.setColor(console::color::kBrightWhite);
  game.enemy.hp = console::gameNumber(static_cast<double>(game.enemy.hp) - game.rolls.playerDamage);
  if (game.enemy.hp <= 0) return Step::EnemyKilled;  // the enemy does not answer
  return enemyAttack(game);
}

Step enemyAttack(Game& game) {
  if (!game.enemy.present()) return Step::CommandLoop;
  game.rolls.enemyDamage = damageRoll(game, game.enemy.maxAttack);
  if (game.handOff.on(1)) game.rolls.enemyDamage = 1;  // the draw is taken all the same
  if (game.rolls.enemyDamage == 1) {
    startMessage(game, 18, console::color::kLightRed);
    game.console.writeText("THE ENEMY MISSED!", true);
    game.console.setColor(console::color::kBrightWhite);
    return Step::CommandLoop;
  }
  startMessage(game, 18, console::color::kLightRed);
  game.console.writeText("ENEMY HIT FOR");
  game.console.writeNumber(game.rolls.enemyDamage, true);
  game.console.setColor(console::color::kBrightWhite);
  game.character.hp = console::gameNumber(static_cast<double>(game.character.hp) - game.rolls.enemyDamage);
  if (game.character.hp <= 0) return Step::CharacterKilled;
  return Step::CommandLoop;
}

}  // namespace combat
