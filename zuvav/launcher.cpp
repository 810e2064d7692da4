// The launcher's stages.
#include "launcher.h"

#include <cstring>

#include "character_creation.h"
#include "console/vocabulary.h"
#include "combat/handoff_files.h"
#include "console/text.h"
#include "screens.h"
#include "town.h"

namespace zuvav {
namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;

constexpr int kMinRowsForTallScreen = 30;
constexpr int kNoticeRow = 6;
constexpr int kFirstChoiceRow = 11;
constexpr int kMaxMessageLines = 8;

// --- Files ---

std::string characterContent(const Launcher& l) { return combat::characterFileContent(l.character, l.handOff); }

void keepCharacter(const Launcher& l) { l.files.replace(combat::kCharacterFile, characterContent(l)); }

bool readCharacter(const console::FileStore& files, std::string_view name, FolderState& state) {
  try {
    state.handOff = freshHandOff();
    combat::readCharacterFile(files.read(name), state.character, state.handOff, name);
    return true;
  } catch (const console::FatalError& error) {
    state.found = Found::Unreadable;
    state.problem = error.what();
    return false;
  }
}

// --- Screens ---

void showLines(console::Console& out, int row, const std::vector<Line>& lines) {
  for (const Line& line : lines) screens::writeAt(out, row++, screens::kTextColumn, line.color, line.text);
}

// A message from outside (a program's standard error, a path) as screen lines.
std::vector<Line> messageLines(std::string_view text, int color, int maxLines) {
  std::vector<Line> lines;
  for (const std::string& part : screens::wrap(screens::printable(text), screens::kTextWidth)) {
    if (static_cast<int>(lines.size()) == maxLines) break;
    lines.push_back({color, part});
  }
  return lines;
}

// An error the launcher cannot go on from: shown, told again on the
// standard error at the end, and the launcher ends with status 1.
Stage fail(Launcher& l, std::string_view heading, const std::vector<Line>& lines, std::string report) {
  screens::drawPage(l.out, heading);
  showLines(l.out, 5, lines);
  std::vector<Line> folder = {{kLightGrey, "THE GAME'S FILES ARE LEFT AS THEY ARE, IN:"}};
  for (Line& line : messageLines(l.files.folder().string(), kLightGrey, 2)) folder.push_back(line);
  showLines(l.out, 17, folder);
  l.report = std::move(report);
  l.exitStatus = 1;
  screens::pressAnyKey(l.out, 21);
  return Stage::End;
}

std::string howItEnded(const RunResult& result) {
  if (!result.started) return "";
  if (result.signal != 0) {
    const char* name = strsignal(result.signal);
    return "(stopped by signal " + std::to_string(result.signal) + (name ? std::string(", ") + name : "") + ")";
  }
  return "(exit status " + std::to_string(result.exitStatus) + ")";
}

Stage programFailed(Launcher& l, std::string_view program, const RunResult& result) {
  std::string message = result.errorOutput;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  const std::string ending = howItEnded(result);
  std::vector<Line> lines = messageLines(message, kLightRed, kMaxMessageLines);
  if (!ending.empty()) lines.push_back({kLightGrey, ending});
  return fail(l, console::upperCase(std::string(program) + " ENDED WITH AN ERROR"), lines,
              std::string(program) + " ended with an error: " + (message.empty() ? ending : message + " " + ending));
}

// Runs a program of the game with the terminal handed over to it.
RunResult runProgram(Launcher& l, std::string_view program, std::string_view token) {
  return l.out.lendTerminal([&] { return l.runner.run(program, token, l.files.folder()); });
}

std::vector<Line> deathNotice(const combat::Character& c) {
  return {{kLightRed, screens::printable(c.name) + " THE " + screens::printable(c.className) + " HAS BEEN KILLED."},
          {kLightRed, "THE QUEST CAN BEGIN AGAIN WITH A NEW CHARACTER."}};
}

// --- Stages ---

Stage title(Launcher& l) {
  const RunResult result = runProgram(l, kTitleProgram, console::launch::kTitleToken);
  if (!result.succeeded()) return programFailed(l, kTitleProgram, result);
  return Stage::Start;
}

Stage start(Launcher& l) {
  FolderState state = examineFolder(l.files);
  l.character = state.character;
  l.handOff = state.handOff;
  switch (state.found) {
    case Found::Character: return Stage::Combat;
    case Found::Recovered:
      screens::drawPage(l.out, "VORNAL KEEPER");
      showLines(l.out, kNoticeRow,
                {{kLightRed, "THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END."},
                 {kBrightWhite, screens::printable(l.character.name) + " IS BACK AS BEFORE THAT FIGHT."}});
      screens::pressAnyKey(l.out, 21);
      return Stage::Combat;
    case Found::Dead: l.menuNotice = deathNotice(l.character); return Stage::Menu;
    case Found::Nothing: l.menuNotice = {{kBrightWhite, "THERE IS NO CHARACTER IN THIS GAME YET."}}; return Stage::Menu;
    case Found::Unreadable:
      return fail(l, "A CHARACTER FILE CANNOT BE READ", messageLines(state.problem, kLightRed, kMaxMessageLines),
                  state.problem + " (move the file out of the game folder to start afresh)");
  }
  return Stage::End;
}

void drawMenu(Launcher& l, bool canLoad) {
  screens::drawPage(l.out, "VORNAL KEEPER");
  showLines(l.out, kNoticeRow, l.menuNotice);
  std::vector<Line> choices = {{kLightCyan, "(N) NEW CHARACTER"}};
  if (canLoad) choices.push_back({kLightCyan, "(L) LOAD SAVED GAME"});
  choices.push_back({kLightCyan, "(Q) QUIT"});
  showLines(l.out, kFirstChoiceRow, choices);
  std::vector<Line> folder = {{kLightGrey, "GAME FOLDER:"}};
  for (Line& line : messageLines(l.files.folder().string(), kLightGrey, 2)) folder.push_back(line);
  showLines(l.out, 18, folder);
}

// VORNAL1.SAV holds ten numbers raised by the save addends; reading takes them off.
Stage loadSavedGame(Launcher& l) {
  try {
    l.character = combat::readSaveFile(l.files.read(combat::kSaveFile));
    l.handOff = freshHandOff();
    return Stage::Combat;
  } catch (const console::FatalError& error) {
    l.menuNotice = {{kLightRed, "THE SAVED GAME CANNOT BE READ:"}};
    for (Line& line : messageLines(error.what(), kLightRed, 3)) l.menuNotice.push_back(line);
    return Stage::Menu;
  }
}

Stage menu(Launcher& l) {
  const bool canLoad = l.files.exists(combat::kSaveFile);
  drawMenu(l, canLoad);
  for (;;) {
    const char key = l.out.readKey();
    if (key == console::kEsc) return Stage::End;
    switch (console::upperCase(key)) {
      case 'N': return Stage::NewCharacter;
      case 'L':
        if (canLoad) return loadSavedGame(l);
        break;
      case 'Q': return Stage::End;
      default: break;
    }
  }
}

Stage newCharacterStage(Launcher& l) {
  for (;;) {
    const std::optional<std::string> name = enterName(l.out);
    if (!name) return Stage::Menu;
    if (const combat::CharacterClass* chosen = chooseClass(l.out, *name)) {
      l.character = newCharacter(*name, *chosen);
      l.handOff = freshHandOff();
      return Stage::Combat;
    }
  }
}

Stage fight(Launcher& l) {
  prepareCombat(l);
  const RunResult result = runProgram(l, kCombatProgram, console::launch::kCombatToken);
  if (!result.succeeded()) return programFailed(l, kCombatProgram, result);
  std::string step;
  try {
    step = combat::readOptions(l.files.read(combat::kOptionsFile));
    combat::readCharacterFile(l.files.read(combat::kCharacterFile), l.character, l.handOff);
  } catch (const console::FatalError& error) {
    return fail(l, "COMBAT LEFT NO CHARACTER", messageLines(error.what(), kLightRed, kMaxMessageLines),
                std::string("combat ended without handing the character back: ") + error.what());
  }
  if (step != combat::kStepQuit && step != combat::kStepTown && step != combat::kStepDead) {
    return fail(l, "COMBAT NAMED AN UNKNOWN NEXT STEP", messageLines("OPTIONS.DAT holds " + step, kLightRed, 2),
                "combat named an unknown next step in OPTIONS.DAT: " + step);
  }
  // The fight ended properly and CHARACTR.BAK holds its outcome.
  l.files.remove(kKeptCharacterFile);
  if (step == combat::kStepTown) return Stage::Town;
  if (step == combat::kStepDead) {
    l.menuNotice = deathNotice(l.character);
    return Stage::Menu;
  }
  return Stage::End;
}

Stage town(Launcher& l) {
  const TownExit exit = visitTown(l.out, l.character, l.handOff.separatorText, [&] { keepCharacter(l); });
  return exit == TownExit::Leave ? Stage::Combat : Stage::End;
}

}  // namespace

FolderState examineFolder(const console::FileStore& files) {
  FolderState state;
  if (files.exists(combat::kCharacterFile)) {
    if (!readCharacter(files, combat::kCharacterFile, state)) return state;
    state.found = state.character.hp > 0 ? Found::Character : Found::Dead;
  } else if (files.exists(kKeptCharacterFile)) {
    if (!readCharacter(files, kKeptCharacterFile, state)) return state;
    state.found = state.character.hp > 0 ? Found::Recovered : Found::Dead;
  }
  return state;
}

std::string videoChoiceFor(int rows) { return rows >= kMinRowsForTallScreen ? "1" : "2"; }

combat::HandOff freshHandOff() {
  combat::HandOff h;
  h.cfgText1 = "VORNAL KEEPER";
  h.cfgText3 = "1.01";
  h.separatorText = "/";
  h.switches.fill("OFF");
  return h;
}

void prepareCombat(Launcher& l) {
  combat::HandOff written = freshHandOff();
  written.videoChoice = videoChoiceFor(l.terminalRows());
  l.files.replace(combat::kConfigFile, combat::configurationContent(written));
  l.files.replace(combat::kGameDataFile, combat::gameDataContent(written));
  if (l.files.exists(combat::kOptionsFile)) l.files.remove(combat::kOptionsFile);
  // CHARACTR.BAK first: whatever happens next, it is the newest copy there is.
  keepCharacter(l);
  l.files.replace(kKeptCharacterFile, characterContent(l));
}

Stage runStage(Launcher& l, Stage stage) {
  switch (stage) {
    case Stage::Title: return title(l);
    case Stage::Start: return start(l);
    case Stage::Menu: return menu(l);
    case Stage::NewCharacter: return newCharacterStage(l);
    case Stage::Combat: return fight(l);
    case Stage::Town: return town(l);
    case Stage::End: break;
  }
  return Stage::End;
}

int runLauncher(Launcher& l, Stage first) {
  Stage stage = first;
  try {
    while (stage != Stage::End) stage = runStage(l, stage);
  } catch (const console::InputClosed&) {
    // No key can come any more; every file already holds the latest.
  }
  return l.exitStatus;
}

}  // namespace zuvav
