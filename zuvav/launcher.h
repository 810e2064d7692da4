// The launcher's road: the title, then the character (continued, recovered,
// loaded or new), then fights and the town in turn until the player quits.
// Each stage returns the next, like the steps of combat.
//
// Keeping the character safe: CHARACTR.BAK is only ever replaced whole, and
// only by something at least as good (the character after a fight, a rest
// or a training; a new or loaded one only where the old is dead or absent).
// Before each fight the character also goes to CHARACTR.KEP, because combat
// deletes CHARACTR.BAK when it starts: if combat is cut off before it writes
// the character back, the next start takes the kept copy. The kept copy is
// removed once a fight has ended properly.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/game_state.h"
#include "console/console.h"
#include "console/files.h"
#include "program_runner.h"

namespace zuvav {

inline constexpr std::string_view kKeptCharacterFile = "CHARACTR.KEP";

enum class Stage { Title, Start, Menu, NewCharacter, Combat, Town, End };

// A line of text on a screen, with its colour.
struct Line {
  int color;
  std::string text;
};

struct Launcher {
  Launcher(console::Console& screen, const console::FileStore& fileStore, ProgramRunner& programs,
           std::function<int()> rows)
      : out(screen), files(fileStore), runner(programs), terminalRows(std::move(rows)) {}

  console::Console& out;
  const console::FileStore& files;
  ProgramRunner& runner;
  std::function<int()> terminalRows;  // of the real terminal, asked before each fight
  combat::Character character;
  combat::HandOff handOff;
  std::vector<Line> menuNotice;  // what the menu says above its choices
  std::string report;            // told on the standard error once the terminal is back
  int exitStatus = 0;
};

// What the game folder holds when the launcher starts.
enum class Found {
  Character,   // CHARACTR.BAK with a living character
  Recovered,   // no CHARACTR.BAK, but the copy kept before a fight that was cut off
  Dead,        // CHARACTR.BAK with a character killed in combat
  Nothing,     // no character at all
  Unreadable,  // a character file that cannot be read: left alone
};
struct FolderState {
  Found found = Found::Nothing;
  combat::Character character;
  combat::HandOff handOff;
  std::string problem;  // for Unreadable: the file and what is wrong with it
};
FolderState examineFolder(const console::FileStore& files);

// "1" (80 by 30) for a terminal of 30 rows or more, else "2" (80 by 25).
std::string videoChoiceFor(int rows);
// The texts and switches of a character made or loaded here: a slash
// between values, every switch "OFF".
combat::HandOff freshHandOff();

// Writes what combat reads: VORNAL1.CFG, GAMEDATA.TMP and CHARACTR.BAK,
// then the kept copy; removes an OPTIONS.DAT left from before, so that only
// this fight's can be read afterwards.
void prepareCombat(Launcher& launcher);

Stage runStage(Launcher& launcher, Stage stage);
// Runs the stages from `first` until the end and returns the exit status:
// 0, or 1 after an error that was shown to the player.
int runLauncher(Launcher& launcher, Stage first = Stage::Title);

}  // namespace zuvav
