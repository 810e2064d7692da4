// The launcher's road: the title, then the start menu (continue with the
// character in the folder, load the saved game, make a new character, the
// help, the hall of fame), then fights and the town in turn until the
// player quits. Each stage returns the next, like the steps of combat.
//
// Keeping the character safe: CHARACTR.BAK is only ever replaced whole, and
// only by something at least as good (the character after a fight, a rest,
// a training or a purchase; a new or loaded one only where the old is dead,
// absent, or given up by the player's own confirmation). Before each fight
// the character also goes to CHARACTR.KEP, because combat deletes
// CHARACTR.BAK when it starts: if combat is cut off before it writes the
// character back, the next start takes the kept copy, or offers the save
// made during that fight when there is one. The kept copy is removed once a
// fight has ended properly. A write of the launcher's own that fails is
// shown with its reason, and the player goes on from the screen before it.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/game_state.h"
#include "console/console.h"
#include "console/files.h"
#include "game_folder.h"
#include "program_runner.h"
#include "screens.h"

namespace zuvav {

enum class Stage { Title, Start, Recovery, Menu, NewCharacter, Combat, Town, End };

struct Launcher {
  Launcher(console::Console& consoleRef, const console::FileStore& fileStore, ProgramRunner& programs,
           std::function<int()> rows)
      : console(consoleRef), files(fileStore), runner(programs), terminalRows(std::move(rows)) {}

  console::Console& console;
  const console::FileStore& files;
  ProgramRunner& runner;
  std::function<int()> terminalRows;  // of the real terminal, asked before each fight
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };  // dates the hall of fame

  combat::Character character;
  combat::HandOff handOff;
  Found found = Found::Nothing;  // what `character` is
  bool inTown = false;           // the character waits in the town
  std::string recoveredAs;       // how a recovered character came back
  SavedGame save;
  bool replacing = false;        // a new character is being made in place of a living one
  Stage afterFailedStart = Stage::Menu;  // where a fight that could not begin goes back to
  std::vector<screens::Line> menuNotice;  // what the menu says besides the folder's state
  std::string report;            // told on the standard error once the terminal is back
  int exitStatus = 0;

  bool hasLivingCharacter() const { return found == Found::Character || found == Found::Recovered; }
};

// "1" (80 by 30) for a terminal of 30 rows or more, else "2" (80 by 25).
std::string videoChoiceFor(int rows);

// Writes what combat reads: VORNAL1.CFG, GAMEDATA.TMP and CHARACTR.BAK,
// then the kept copy, in one batch; a file that already holds its content is
// not written again, and GAMEDATA.TMP and the kept copy are second names of
// GAMEDATA.KEP and CHARACTR.BAK. Removes the town's mark. An OPTIONS.DAT left from
// before stays: combat replaces it at every exit, and the fight takes only
// a new one as its own. Throws console::FatalError when a file cannot be
// written.
void prepareCombat(Launcher& launcher);

Stage runStage(Launcher& launcher, Stage stage);
// Runs the stages from `first` until the end and returns the exit status:
// 0, or 1 after an error that was shown to the player.
int runLauncher(Launcher& launcher, Stage first = Stage::Title);

}  // namespace zuvav
