// The command loop: one pass redraws the values, reads one key and runs the
// command it names; Enter and Esc as read, letters in either case, every
// other key only redraws and keeps the message box.
#include "combat/command_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/handoff_files.h"
#include "combat_fixture.h"
#include "message_box_check.h"
#include "screen_picture.h"

namespace {

using combat::Step;
using testing_support::CombatFixture;
using testing_support::KeyWaits;

// An enemy that cannot fall to one blow and never hits back.
combat::Enemy toughEnemy() {
  combat::Enemy e;
  e.name = "GHOUL";
  e.className = "FIGHTER";
  e.level = 12;
  e.hp = e.maxHp = 100000;
  e.weaponName = "SWORD OF DEATH";
  e.maxAttack = 0;
  return e;
}

struct LoopFixture : CombatFixture {
  explicit LoopFixture(bool withEnemy) : shown(keys) {
    if (withEnemy) game.enemy = toughEnemy();
    draws->setThen(0.0);
  }
  // One pass of the loop on `key`, with spare keys for the command's own waits.
  Step pass(char key) {
    keys.pushKey(static_cast<unsigned char>(key));
    keys.pushKeys("xxxxxxxx");
    return combat::commandLoop(game);
  }
  // Row 16 of the message box at the command's first key wait, or now when it had none.
  std::string firstNotice() const {
    return testing_support::boxText(shown.screens.size() >= 2 ? shown.at(1) : screen(), 16);
  }
  KeyWaits shown;
};

struct Dispatch {
  char key;
  bool withEnemy;
  Step next;
  double draw;         // the command's first draw, if it takes one
  std::string notice;  // row 16 at the command's first key wait, or after the pass when it waits for none
};

// Each command, found by what it shows first; lower case as capitals.
const std::vector<Dispatch> kDispatches = {
    {'F', true, Step::CommandLoop, 0.75, "YOU HIT FOR 2"},
    {'f', true, Step::CommandLoop, 0.75, "YOU HIT FOR 2"},
    {'C', true, Step::CommandLoop, 0.1, "WRONG CLASS!"},
    {'c', false, Step::CommandLoop, 0.1, "WRONG CLASS!"},
    {'V', true, Step::CommandLoop, 0.1, "    CHARACTER STATS"},
    {'v', false, Step::CommandLoop, 0.1, "    CHARACTER STATS"},
    {'R', true, Step::EncounterStart, 0.1, "YOU ESCAPED THE FIGHT!"},
    {'r', false, Step::CommandLoop, 0.1, "THERE'S NO ONE HERE!"},
    {'T', true, Step::CommandLoop, 0.1, "NOT IN COMBAT"},
    {'t', true, Step::CommandLoop, 0.1, "NOT IN COMBAT"},
    {'T', false, Step::End, 0.1, "ENTERING TOWN"},
};

TEST(Dispatch, EveryCommandLetterInEitherCase) {
  for (const Dispatch& d : kDispatches) {
    SCOPED_TRACE(std::string("key ") + d.key + (d.withEnemy ? " with an enemy" : " without an enemy"));
    LoopFixture f(d.withEnemy);
    f.game.character.maxAttack = 2;  // a draw of 0.75 hits for 2
    f.draws->push(d.draw);           // a draw of 0.1 escapes (one in three)
    EXPECT_EQ(f.pass(d.key), d.next);
    EXPECT_EQ(f.firstNotice(), d.notice);
    EXPECT_EQ(f.game.menuKey, d.key);
  }
}

TEST(Dispatch, SaveWritesTheSaveFileInEitherCase) {
  for (const char key : {'S', 's'}) {
    LoopFixture f(true);
    EXPECT_EQ(f.pass(key), Step::CommandLoop);
    EXPECT_TRUE(f.folder.has(combat::kSaveFile)) << key;
    EXPECT_EQ(f.shown.screens.size(), 1u) << key;  // no message, no key wait
  }
}

// Q, q and Esc hand off with "QUIT" at once, in a fight or out of one.
TEST(Dispatch, QAndEscQuitWithOrWithoutAnEnemy) {
  for (const char key : {'Q', 'q', console::kEsc}) {
    for (const bool withEnemy : {true, false}) {
      SCOPED_TRACE(std::string("key ") + std::to_string(key) + (withEnemy ? " with an enemy" : ""));
      LoopFixture f(withEnemy);
      EXPECT_EQ(f.pass(key), Step::End);
      EXPECT_EQ(combat::readOptions(f.folder.read(combat::kOptionsFile)), "QUIT");
      EXPECT_TRUE(f.folder.has(combat::kCharacterFile));
      EXPECT_EQ(f.keys.keysRead(), 1u);
      EXPECT_EQ(f.draws->taken(), 0u);
    }
  }
}

TEST(Dispatch, EnterStartsANewEncounterOnlyWithoutAnEnemy) {
  LoopFixture without(false);
  EXPECT_EQ(without.pass(console::kEnter), Step::EncounterStart);
  EXPECT_EQ(without.draws->taken(), 0u);

  LoopFixture with(true);
  EXPECT_EQ(with.pass(console::kEnter), Step::CommandLoop);
  EXPECT_EQ(with.draws->taken(), 0u);
  EXPECT_EQ(with.game.enemy, toughEnemy());
}

// A key that is no command (and Enter while an enemy is present) changes
// nothing: no draw, no file, no message; the last message stays in the box
// and only the values are drawn again.
TEST(OtherKeys, OnlyRedrawTheValuesAndKeepTheMessageBox) {
  const std::vector<char> keys = {'1', '0', 'X', 'x', ' ', 'y', 'N', 'M', 'Z', 'a', '\0', '\t', '\x7f',
                                  '\x1c', '\x1b' + 1, console::kEnter, static_cast<char>(0xE9)};
  for (const char key : keys) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(key)));
    LoopFixture f(true);
    combat::drawFrame(f.game);
    combat::drawPanels(f.game);
    combat::startMessage(f.game, 16, console::color::kLightRed);
    f.console.writeText("YOU HIT FOR 57 ");
    f.game.character.hp = 42;
    f.game.enemy.hp = 7;
    const combat::Character character = f.game.character;
    const combat::Enemy enemy = f.game.enemy;

    EXPECT_EQ(f.pass(key), Step::CommandLoop);
    EXPECT_EQ(f.keys.keysRead(), 1u);
    EXPECT_EQ(f.draws->taken(), 0u);
    EXPECT_EQ(f.game.character, character);
    EXPECT_EQ(f.game.enemy, enemy);
    EXPECT_EQ(f.screen().text(16, 47, 61), "YOU HIT FOR 57 ");
    EXPECT_EQ(f.screen().text(8, 12, 24), "HP   42 / 250");
    EXPECT_EQ(f.screen().text(8, 49, 64), "HP   7 / 100000 ");
    EXPECT_FALSE(f.folder.has(combat::kOptionsFile));
    EXPECT_FALSE(f.folder.has(combat::kSaveFile));
  }
}

// The values are drawn before the key is read, so the player sees them.
TEST(OtherKeys, TheValuesAreOnTheScreenWhileTheKeyIsAwaited) {
  LoopFixture f(true);
  combat::drawFrame(f.game);
  combat::drawPanels(f.game);
  f.game.character.gold = 777;
  f.pass('X');
  ASSERT_GE(f.shown.screens.size(), 1u);
  EXPECT_EQ(f.shown.at(0).text(6, 26, 35), "GOLD: 777 ");
}

}  // namespace
