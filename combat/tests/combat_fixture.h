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
#include "tests/support/sample_game.h"
#include "tests/support/scripted_draws.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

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
