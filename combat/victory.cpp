// The victory: the rewards, capped at 999999; the kill's message; the two
// find rolls, taken before anything is shown; the weapon offered with its
// Y/N question, which works the maximum attack out again; the potion.
#include "victory.h"

#include <algorithm>

#include "combat_screen.h"
#include "console/game_number.h"
#include "console/text.h"
#include "game/classes.h"
#include "handoff_files.h"

namespace combat {
namespace {

constexpr double kFindRange = 50;

// Two of the fifty rolls win, a chance of 4 percent for each find.
bool findWins(float roll) { return roll == 1 || roll == 2; }

// Turns a draw into a whole number from 1 up: 0 gives 1, 0.5 gives floor(26) = 26, and 0.999 gives
// floor(50.95) = 50.
float findRoll(Game& game) { return console::floorValue(game.console.randomUnit() * kFindRange + 1); }

}  // namespace

Step enemyKilled(Game& game) {
  Character& c = game.character;
  clearMessageBox(game);
  // Added as doubles and capped afterwards: 999990 + 50 is 1000040, which the cap brings down to
  // 999999.
  c.experience = console::gameNumber(static_cast<double>(c.experience) + game.enemy.expReward);
  c.gold = console::gameNumber(static_cast<double>(c.gold) + game.enemy.goldReward);
  c.experience = std::min(c.experience, kRewardCap);
  c.gold = std::min(c.gold, kRewardCap);
  // Both rolls are drawn whatever the first one gives, so a kill takes two draws here, weapon
  // before potion. Scripted draws rely on that order.
  game.rolls.weaponFindRoll = findRoll(game);
  game.rolls.potionFindRoll = findRoll(game);

  startMessage(game, 16, console::color::kLightRed);
  game.console.writeText("YOU KILLED IT!");
  writeMessage(game, 18, "YOU FOUND");
  game.console.writeNumber(game.enemy.goldReward);
  game.console.writeText("GOLD", true);
  writeMessage(game, 19, "YOU GAINED");
  game.console.writeNumber(game.enemy.expReward);
  game.console.writeText("EXP.", true);
  game.console.setColor(console::color::kBrightWhite);
  // Blanks the panel only; game.enemy keeps its values, which the weapon offer below still reads.
  blankEnemyFields(game);
  pressAnyKey(game, 21);

  if (findWins(game.rolls.weaponFindRoll)) weaponFind(game);
  if (findWins(game.rolls.potionFindRoll)) potionFind(game);
  // Must follow weaponFind, which takes name and attack from the enemy, and precede the heading,
  // which is to show the empty enemy.
  clearEnemy(game.enemy);
  drawEnemyHeading(game);
  blankCharacterFields(game);
  return Step::EncounterStart;
}

void weaponFind(Game& game) {
  clearMessageBox(game);
  startMessage(game, 16, console::color::kLightRed);
  game.console.writeText("YOU FOUND A(N):");
  game.console.setColor(console::color::kLightGreen);
  writeMessage(game, 17, game.enemy.weaponName);
  writeMessage(game, 18, "ATTACK =");
  game.console.writeNumber(game.enemy.weaponAttack);
  game.console.setColor(console::color::kYellow);
  writeMessage(game, 20, "DO YOU WANT IT? (Y/N)");
  // Other keys, Enter and Esc included, are read and dropped. N returns before anything on the
  // character has changed.
  for (;;) {
    game.anyKey = game.console.readKey();
    const char answer = console::upperCase(game.anyKey);
    if (answer == 'N') return;
    if (answer == 'Y') break;
  }
  Character& c = game.character;
  c.weaponName = game.enemy.weaponName;
  c.weaponAttack = game.enemy.weaponAttack;
  // Uses the attack just stored along with the character's class and attributes. For class code 1
  // with strength 10, agility 9, level 1 and attack 1 it gives floor(90 / 40) = 2, even if the old
  // maximum was higher.
  c.maxAttack = maxAttackForClass(c, c.weaponAttack);
}

void potionFind(Game& game) {
  clearMessageBox(game);
  startMessage(game, 16, console::color::kLightRed);
  game.console.writeText("YOU FOUND A HEALTH");
  writeMessage(game, 17, "POTION.");
  pressAnyKey(game, 19);
  Character& c = game.character;
  // With 10 of 50 HP the sum is 100010 and is cut to 50; with a maximum of 200000 it stays 100010.
  c.hp = console::gameNumber(static_cast<double>(c.hp) + kPotionHp);
  if (c.hp > c.maxHp) c.hp = c.maxHp;
}

}  // namespace combat
