// The melee exchange: the damage roll and its misses, the blows' messages,
// kills and deaths at exactly 0 HP, switch1, and the draws each blow takes.
#include "combat/melee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/command_loop.h"
#include "combat_fixture.h"
#include "message_box_check.h"
#include "screen_picture.h"

namespace {

using combat::Step;
using testing_support::CombatFixture;
using testing_support::kLargestDraw;

struct MeleeFixture : CombatFixture {
  MeleeFixture() {
    game.enemy.name = "SKELETON";
    game.enemy.className = "FIGHTER";
    game.enemy.level = 9;
    game.enemy.hp = game.enemy.maxHp = 50000;
    game.enemy.maxAttack = 0;  // misses unless a test says otherwise
    combat::drawFrame(game);
  }
  // The message box from column 47, trimmed: rows 16 to 21.
  std::string box(int row) const { return testing_support::boxText(screen(), row); }
};

// floor(r × 5 + 1) over the whole range of draws: 1 is a miss, 2 to 5 hit.
TEST(DamageRoll, MaximumAttackFiveMissesOnARollOfOne) {
  struct Case {
    double draw;
    const char* line;
    float hpLost;
  };
  const std::vector<Case> cases = {
      {0.0, "YOU MISSED!", 0},       {0.1999999, "YOU MISSED!", 0},  {0.2, "YOU HIT FOR 2", 2},
      {0.4, "YOU HIT FOR 3", 3},     {0.6, "YOU HIT FOR 4", 4},      {0.8, "YOU HIT FOR 5", 5},
      {kLargestDraw, "YOU HIT FOR 5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    MeleeFixture f;
    f.game.character.maxAttack = 5;
    f.draws->push(c.draw);
    f.draws->push(0.0);  // the enemy's answer
    EXPECT_EQ(combat::playerAttack(f.game), Step::CommandLoop);
    EXPECT_EQ(f.box(16), c.line);
    EXPECT_EQ(f.game.enemy.hp, 50000 - c.hpLost);
    EXPECT_EQ(f.box(18), "THE ENEMY MISSED!");  // a miss is answered like a hit
    EXPECT_EQ(f.draws->taken(), 2u);
  }
}

// A maximum attack of 0 or 1 (or anything between) misses with every draw,
// on both sides.
TEST(DamageRoll, MaximumAttackOfOneOrLessAlwaysMisses) {
  for (const float maxAttack : {0.0f, 0.5f, 1.0f}) {
    for (const double draw : {0.0, 0.5, kLargestDraw}) {
      SCOPED_TRACE(std::to_string(maxAttack) + " " + std::to_string(draw));
      MeleeFixture f;
      f.game.character.maxAttack = maxAttack;
      f.game.enemy.maxAttack = maxAttack;
      f.draws->push(draw);
      f.draws->push(draw);
      EXPECT_EQ(combat::playerAttack(f.game), Step::CommandLoop);
      EXPECT_EQ(f.box(16), "YOU MISSED!");
      EXPECT_EQ(f.box(18), "THE ENEMY MISSED!");
      EXPECT_EQ(f.game.enemy.hp, 50000.0f);
      EXPECT_EQ(f.game.character.hp, 100.0f);
      EXPECT_EQ(f.game.rolls.playerDamage, 1.0f);
      EXPECT_EQ(f.game.rolls.enemyDamage, 1.0f);
    }
  }
}

// Both lines of an exchange, in their places and colours, over a message box
// that was cleared first; the colour afterwards is bright white.
TEST(Exchange, BothBlowsStandTogetherInTheMessageBox) {
  MeleeFixture f;
  combat::startMessage(f.game, 20, console::color::kLightCyan);
  f.console.writeText("AN OLD MESSAGE");
  f.game.character.maxAttack = 20;
  f.game.enemy.maxAttack = 10;
  f.draws->push(0.55);  // floor(12) = 12
  f.draws->push(0.65);  // floor(7.5) = 7
  EXPECT_EQ(combat::playerAttack(f.game), Step::CommandLoop);
  testing_support::expectRows(f.screen(), 16, {
      "  ║                                       ║   YOU HIT FOR 12                ║",
      "  ║                                       ║                                 ║",
      "  ║                                       ║   ENEMY HIT FOR 7               ║",
      "  ║                                       ║                                 ║",
      "  ║                                       ║                                 ║",
      "  ║                                       ║                                 ║",
  });
  EXPECT_EQ(testing_support::colorRow(f.screen(), 16, 44, 76), "...CCC.CCC.CCC.CC................");
  EXPECT_EQ(testing_support::colorRow(f.screen(), 18, 44, 76), "...CCCCC.CCC.CCC.C...............");
  EXPECT_EQ(f.screen().color(), 15);
  EXPECT_EQ(f.game.enemy.hp, 49988.0f);
  EXPECT_EQ(f.game.character.hp, 93.0f);
}

TEST(Exchange, AnEnemyLeftWithExactlyZeroHpIsKilledAndDoesNotAnswer) {
  for (const float hp : {12.0f, 11.0f}) {
    MeleeFixture f;
    f.game.enemy.hp = hp;
    f.game.enemy.maxAttack = 1000;
    f.game.character.maxAttack = 20;
    f.draws->push(0.55);  // a blow of 12
    EXPECT_EQ(combat::playerAttack(f.game), Step::EnemyKilled) << hp;
    EXPECT_EQ(f.game.enemy.hp, hp - 12);
    EXPECT_EQ(f.draws->taken(), 1u);
    EXPECT_EQ(f.box(18), "");
  }
}

TEST(Exchange, ACharacterLeftWithZeroHpOrBelowDies) {
  struct Case {
    float hp;
    Step next;
    float left;
  };
  for (const Case c : {Case{8, Step::CommandLoop, 1}, Case{7, Step::CharacterKilled, 0},
                       Case{3, Step::CharacterKilled, -4}}) {
    MeleeFixture f;
    f.game.character.hp = c.hp;
    f.game.enemy.maxAttack = 10;
    f.draws->push(0.65);  // the enemy hits for 7
    EXPECT_EQ(combat::enemyAttack(f.game), c.next) << c.hp;
    EXPECT_EQ(f.game.character.hp, c.left);
    EXPECT_EQ(f.box(18), "ENEMY HIT FOR 7");
  }
}

// switch1 "ON" makes every blow of the enemy miss, yet the draw is taken;
// only exactly "ON" counts.
TEST(Switch1, OnMakesEveryEnemyBlowMissButStillDraws) {
  struct Case {
    const char* value;
    const char* line;
    float hp;
  };
  for (const Case c : {Case{"ON", "THE ENEMY MISSED!", 100}, Case{"on", "ENEMY HIT FOR 251", -151},
                       Case{"ON ", "ENEMY HIT FOR 251", -151}, Case{"OFF", "ENEMY HIT FOR 251", -151}}) {
    SCOPED_TRACE(c.value);
    MeleeFixture f;
    f.game.handOff.switches[0] = c.value;
    f.game.enemy.maxAttack = 500;
    f.draws->push(0.5);
    const Step next = combat::enemyAttack(f.game);
    EXPECT_EQ(f.box(18), c.line);
    EXPECT_EQ(f.game.character.hp, c.hp);
    EXPECT_EQ(next, c.hp > 0 ? Step::CommandLoop : Step::CharacterKilled);
    EXPECT_EQ(f.draws->taken(), 1u);
  }
}

TEST(Switch1, TheCharactersBlowIsNotTouched) {
  MeleeFixture f;
  f.game.handOff.switches[0] = "ON";
  f.game.character.maxAttack = 20;
  f.draws->push(0.55);
  f.draws->push(kLargestDraw);
  EXPECT_EQ(combat::playerAttack(f.game), Step::CommandLoop);
  EXPECT_EQ(f.box(16), "YOU HIT FOR 12");
  EXPECT_EQ(f.box(18), "THE ENEMY MISSED!");
  EXPECT_EQ(f.draws->taken(), 2u);
}

// Without an enemy, F and the enemy's blow do nothing: no draw, no message,
// no change on the screen or in the values.
TEST(NoEnemy, NeitherBlowDrawsOrChangesAnything) {
  MeleeFixture f;
  f.game.enemy = combat::Enemy{};
  f.game.character.maxAttack = 20;
  const auto revision = f.screen().revision();
  const combat::Character before = f.game.character;
  EXPECT_EQ(combat::playerAttack(f.game), Step::CommandLoop);
  EXPECT_EQ(combat::enemyAttack(f.game), Step::CommandLoop);
  EXPECT_EQ(f.draws->taken(), 0u);
  EXPECT_EQ(f.screen().revision(), revision);
  EXPECT_EQ(f.game.character, before);
  EXPECT_EQ(f.game.enemy, combat::Enemy{});
}

// F in the command loop: the blows change no panel; the next pass shows the
// lowered HP of both sides while it waits for its key.
TEST(Exchange, TheLoweredHpAppearAtTheNextPass) {
  MeleeFixture f;
  testing_support::KeyWaits shown(f.keys);
  combat::drawPanels(f.game);
  f.game.character.maxAttack = 20;
  f.game.enemy.maxAttack = 10;
  f.draws->push(0.55);
  f.draws->push(0.65);
  f.keys.pushKeys("FX");
  EXPECT_EQ(combat::commandLoop(f.game), Step::CommandLoop);
  EXPECT_EQ(f.screen().text(8, 12, 24), "HP   100 / 25");  // not redrawn yet
  EXPECT_EQ(combat::commandLoop(f.game), Step::CommandLoop);
  EXPECT_EQ(shown.at(1).text(8, 12, 24), "HP   93 / 250");
  EXPECT_EQ(shown.at(1).text(8, 49, 66), "HP   49988 / 50000");
  EXPECT_EQ(shown.at(1).text(16, 47, 60), "YOU HIT FOR 12");
}

}  // namespace
