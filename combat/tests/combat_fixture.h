// A combat program on the screen model: a temporary game folder, scripted
// keys, scripted draws and the one Game, ready for a test to arrange.
#pragma once

#include <memory>
#include <string>

#include "combat/game_state.h"
#include "combat/handoff_files.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "tests/support/scripted_draws.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

// A level-1 fighter with round numbers, to change as a test needs.
inline combat::Character sampleCharacter() {
  combat::Character c;
  c.name = "ARWEN";
  c.className = "WARRIOR";
  c.level = 1;
  c.experience = 0;
  c.gold = 100;
  c.hp = 100;
  c.maxHp = 250;
  c.sp = 0;
  c.maxSp = 0;
  c.strength = 10;
  c.intelligence = 8;
  c.agility = 9;
  c.luck = 7;
  c.weaponName = "LONG SWORD";
  c.weaponAttack = 12;
  c.maxAttack = 340;
  c.classCode = "1";
  return c;
}

// Hand-off texts as the launcher writes them: a slash between values, switches off.
inline combat::HandOff sampleHandOff() {
  combat::HandOff h;
  h.cfgText1 = "VORNAL";
  h.videoChoice = "2";
  h.cfgText3 = "1.01";
  h.separatorText = "/";
  h.gameText2 = "G2";
  h.gameText3 = "G3";
  h.gameText4 = "G4";
  h.switches.fill("OFF");
  return h;
}

struct CombatFixture {
  CombatFixture() {
    auto scripted = std::make_unique<ScriptedDraws>();
    draws = scripted.get();
    console.setRandomSource(std::move(scripted));
    game.character = sampleCharacter();
    game.handOff = sampleHandOff();
  }

  // Writes VORNAL1.CFG, GAMEDATA.TMP and CHARACTR.BAK as a launcher would.
  void writeHandOffFiles(const combat::Character& character, const combat::HandOff& handOff) const {
    folder.write(combat::kConfigFile, combat::configurationContent(handOff));
    folder.write(combat::kGameDataFile, combat::gameDataContent(handOff));
    folder.write(combat::kCharacterFile, combat::characterFileContent(character, handOff));
  }

  const console::Screen& screen() const { return console.screen(); }

  TempFolder folder;
  console::Headless keys;
  console::Console console{keys};
  console::FileStore files{folder.path()};
  combat::Game game{console, files};
  ScriptedDraws* draws = nullptr;  // owned by the console
};

}  // namespace testing_support
