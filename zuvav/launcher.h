// The launcher's road: the title, then the start menu (continue with the
// character in the folder, load the saved game, make a new character, the
// help, the hall of fame), then fights and the town in turn until the
// player quits. Like the steps of combat, each stage runs and hands over to
// the next: a stage is a value holding what it needs, and running it
// returns the next stage with its data. What every stage works with for the
// whole run (the terminal, the folder, the programs, the clock) is the
// Launcher. Which files are written when is told in character_keeping.h.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "character_keeping.h"
#include "console/console.h"
#include "console/files.h"
#include "game_folder.h"
#include "hall_of_fame.h"
#include "program_runner.h"
#include "screens.h"

namespace zuvav {

struct Launcher {
  console::Console& console;
  const console::FileStore& files;
  ProgramRunner& runner;
  std::function<int()> terminalRows;  // of the real terminal, asked before each fight
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };  // dates the hall of fame
  std::string folderName = {};  // how the screens name the folder (--folder-name); its path when empty
  // Records for the hall of fame that could not even be kept in SCORES.NEW
  // wait here while the launcher runs (pending_records.h).
  std::vector<Record> unkeptRecords = {};
};

namespace stages {

// The title program.
struct Title {};
// What the folder holds, examined afresh: after the title, and after a fight
// that ended with an error.
struct Start {};

// The start menu, and the character it goes on with.
struct Menu {
  Player player;
  Found found = Found::Nothing;  // what `player` is
  bool inTown = false;           // it waits in the town
  std::string recoveredAs;       // how a recovered character came back
  SavedGame save;
  std::vector<screens::Line> notice;  // said once, besides the folder's state
  bool living() const { return found == Found::Character || found == Found::Recovered; }
};

// The last fight was cut off and the game was saved during it: the player
// chooses the copy that goes on, and the menu follows with it.
struct Recovery {
  Menu menu;  // with the copy kept before that fight
};

// The name and the class of a new character, made in place of the one
// `from` goes on with; Esc goes back to it.
struct NewCharacter {
  Menu from;
};

// The town, until the player leaves for a fight or quits.
struct Town {
  Player player;
};

// A fight: combat runs with the player, and what it hands back leads on.
// When its files cannot be written it does not begin, and the player goes
// on from where it was.
struct Fight {
  Player player;
  std::variant<Menu, Town> ifItCannotBegin;
};

// An error shown to the player. After a key, the launcher starts again from
// what the folder holds (`backToTheMenu`: a fight that ended with an error),
// or it ends with status 1 and tells the report on the standard error.
struct Failure {
  std::string heading;
  std::vector<screens::Line> lines;
  std::string report;
  bool backToTheMenu = false;
};

// The launcher's end: the exit status, and what to tell on the standard
// error once the terminal is back.
struct End {
  int status = 0;
  std::string report;
};

}  // namespace stages

using Stage = std::variant<stages::Title, stages::Start, stages::Recovery, stages::Menu, stages::NewCharacter,
                           stages::Fight, stages::Town, stages::Failure, stages::End>;

// Runs one stage, moved out of `stage`, and returns the next. The stage is
// taken in place rather than as a moved copy of the variant: GCC 12 at -O3
// takes such a copy's End for uninitialised and warns.
Stage runStage(Launcher& launcher, Stage&& stage);
// Runs the stages from `first` until the end: 0, or 1 after an error that
// ended the game. When no key can come any more, the launcher ends where it
// is; every file already holds the latest.
stages::End runLauncher(Launcher& launcher, Stage first = stages::Title{});

}  // namespace zuvav
