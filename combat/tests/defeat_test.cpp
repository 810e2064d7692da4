// The defeat: its two screens in the message box, the first eight switches
// turned off, and OPTIONS.DAT ("DEAD") and CHARACTR.BAK written exactly, in
// that order, with the character's HP as the fatal blow left them.
#include "combat/defeat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "combat/combat_screen.h"
#include "combat/game_loop.h"
#include "combat/handoff_files.h"
#include "combat/melee.h"
#include "combat_fixture.h"
#include "console/files.h"
#include "message_box_check.h"
#include "screen_picture.h"

namespace {

using combat::Step;
using testing_support::CombatFixture;
using testing_support::KeyWaits;

struct DefeatFixture : CombatFixture {
  DefeatFixture() : shown(keys) {
    game.enemy.name = "GHOUL";
    game.enemy.level = 12;
    game.enemy.hp = game.enemy.maxHp = 200000;
    game.enemy.maxAttack = 200;
    game.handOff.switches = {"on", "ON", "X", "ON", "", "OFF", "on", "ON", "ON", "S10", "on"};  // switch1 not quite on: blows land
    combat::drawFrame(game);
    combat::drawPanels(game);
  }
  KeyWaits shown;
};

TEST(Defeat, TheTwoScreens) {
  DefeatFixture f;
  f.keys.pushKeys("ab");
  EXPECT_EQ(combat::characterKilled(f.game), Step::End);
  ASSERT_EQ(f.shown.screens.size(), 2u);
  testing_support::expectRows(f.shown.at(0), 16, {
      "  ║            (F) FIGHT                  ║   YOU HAVE BEEN KILLED!         ║",
      "  ║            (C) CAST SPELL             ║   TIME TO MEET THE REAPER!      ║",
      "  ║            (V) VIEW STATS             ║                                 ║",
      "  ║            (T) ENTER TOWN             ║   PRESS ANY KEY                 ║",
      "  ║            (R) RUN AWAY               ║                                 ║",
      "  ║            (S) SAVE GAME              ║                                 ║",
  });
  EXPECT_EQ(testing_support::colorRow(f.shown.at(0), 17, 47, 70), "CCCC.CC.CCCC.CCC.CCCCCCC");
  EXPECT_EQ(testing_support::colorRow(f.shown.at(0), 19, 47, 59), "FFFFF.FFF.FFF");
  testing_support::expectRows(f.shown.at(1), 16, {
      "  ║            (F) FIGHT                  ║   YOU PATHETIC WARRIOR          ║",
      "  ║            (C) CAST SPELL             ║   YOU FAILED IN YOUR QUEST!     ║",
      "  ║            (V) VIEW STATS             ║                                 ║",
      "  ║            (T) ENTER TOWN             ║   PRESS ANY KEY                 ║",
      "  ║            (R) RUN AWAY               ║                                 ║",
      "  ║            (S) SAVE GAME              ║                                 ║",
  });
  EXPECT_EQ(testing_support::colorRow(f.shown.at(1), 16, 47, 66), "CCC.CCCCCCCC.CCCCCCC");
  EXPECT_EQ(f.game.anyKey, 'b');
}

TEST(Defeat, AnEmptyClassNameLeavesYouPatheticAlone) {
  DefeatFixture f;
  f.game.character.className = "";
  f.keys.pushKeys("ab");
  combat::characterKilled(f.game);
  EXPECT_EQ(f.shown.at(1).text(16, 47, 60), "YOU PATHETIC  ");
  EXPECT_EQ(testing_support::boxText(f.shown.at(1), 16), "YOU PATHETIC");
}

// The fatal blow through the game loop: its line is wiped at once, the
// panels keep the HP from before it, and the files are written only after
// the second key.
TEST(Defeat, AfterTheFatalBlowThePanelsAreNotRedrawn) {
  DefeatFixture f;
  f.game.character.hp = 5;
  f.draws->push(0.5);  // the enemy hits for 101
  bool writtenBeforeTheLastKey = false;
  f.keys.onKeyWait([&](const console::Screen& screen) {
    f.shown.screens.push_back(screen);
    writtenBeforeTheLastKey = writtenBeforeTheLastKey || f.folder.has(combat::kOptionsFile) ||
                              f.folder.has(combat::kCharacterFile);
  });
  f.keys.pushKey(console::kEsc);
  f.keys.pushKey(console::kEnter);
  Step step = combat::enemyAttack(f.game);
  ASSERT_EQ(step, Step::CharacterKilled);
  EXPECT_EQ(combat::runStep(f.game, step), Step::End);
  EXPECT_FALSE(writtenBeforeTheLastKey);
  EXPECT_EQ(f.game.character.hp, -96.0f);
  for (const console::Screen& at : f.shown.screens) {
    EXPECT_EQ(at.text(8, 12, 25), "HP   100 / 250");
    EXPECT_EQ(testing_support::boxText(at, 18), "");
  }
}

// OPTIONS.DAT and CHARACTR.BAK to the byte: the negative HP as they are,
// switch1 to switch8 "OFF" whatever they held, switch9 to switch11 unchanged.
TEST(Defeat, TheFilesWrittenExactly) {
  DefeatFixture f;
  f.game.character.hp = -3;
  f.keys.pushKeys("  ");
  combat::characterKilled(f.game);
  EXPECT_EQ(f.folder.read(combat::kOptionsFile), "\"DEAD\"\r\n");
  EXPECT_EQ(f.folder.read(combat::kCharacterFile),
            "\"ARWEN\"\r\n"
            "\"WARRIOR\",1\r\n"
            "0,100\r\n"
            "-3,250\r\n"
            "0,0\r\n"
            "10,8,9,7\r\n"
            "\"LONG SWORD\",12,340\r\n"
            "\"1\",\"/\",\"G3\"\r\n"
            "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"ON\",\"S10\",\"on\"\r\n");
  EXPECT_EQ(f.game.character.hp, -3.0f);
}

TEST(Defeat, ExactlyZeroHpIsWrittenAsZero) {
  DefeatFixture f;
  f.game.character.hp = 101;
  f.draws->push(0.5);  // 101
  f.keys.pushKeys("xx");
  combat::runStep(f.game, combat::enemyAttack(f.game));
  combat::Character read;
  combat::HandOff texts;
  combat::readCharacterFile(f.folder.read(combat::kCharacterFile), read, texts);
  EXPECT_EQ(read.hp, 0.0f);
  EXPECT_EQ(combat::readOptions(f.folder.read(combat::kOptionsFile)), "DEAD");
}

// OPTIONS.DAT comes first: when CHARACTR.BAK cannot be written, "DEAD" is
// already there and the failure is fatal.
TEST(Defeat, OptionsDatIsWrittenBeforeTheCharacter) {
  DefeatFixture f;
  f.files.setWriteFault([](std::string_view name) { return name == combat::kCharacterFile ? ENOSPC : 0; });
  f.keys.pushKeys("xx");
  EXPECT_THROW(combat::characterKilled(f.game), console::FatalError);
  EXPECT_EQ(f.folder.read(combat::kOptionsFile), "\"DEAD\"\r\n");
  EXPECT_FALSE(f.folder.has(combat::kCharacterFile));
}

// Should the keys end during the defeat (the terminal closed), the game
// still hands off as a death, with the switches turned off.
TEST(Defeat, KeysEndingDuringTheDefeatStillHandOffADeath) {
  for (const char* lastKeys : {"", "x"}) {
    SCOPED_TRACE(lastKeys);
    DefeatFixture f;
    combat::Character character = testing_support::sampleCharacter();
    character.hp = 1;
    f.writeHandOffFiles(character, f.game.handOff);
    f.draws->push(0.0);                                      // roll 1: an apprentice mage...
    for (int i = 0; i < 9; ++i) f.draws->push(testing_support::kLargestDraw);  // ...at its maxima
    f.draws->push(0.0);                                      // the character misses
    f.draws->push(testing_support::kLargestDraw);            // the mage hits for 137
    f.keys.pushKeys("xF");
    f.keys.pushKeys(lastKeys);
    EXPECT_EQ(combat::runCombat(f.game, "/KV_COMBAT"), 0);
    EXPECT_EQ(f.game.character.hp, -136.0f);
    EXPECT_EQ(f.folder.read(combat::kOptionsFile), "\"DEAD\"\r\n");
    combat::Character read;
    combat::HandOff texts;
    combat::readCharacterFile(f.folder.read(combat::kCharacterFile), read, texts);
    EXPECT_EQ(read.hp, -136.0f);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(texts.switches[n - 1], "OFF") << n;
    EXPECT_EQ(texts.switches[8], "ON");
  }
}

}  // namespace
