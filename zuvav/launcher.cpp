// The launcher's stages.
#include "launcher.h"

#include <csignal>
#include <cstring>

#include "character_creation.h"
#include "combat/handoff_files.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "hall_of_fame.h"
#include "how_to_play.h"
#include "start_menu.h"
#include "town.h"

namespace zuvav {
namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using console::color::kYellow;
using screens::Line;

constexpr int kMinRowsForTallScreen = 30;
constexpr int kMaxMessageLines = 8;
constexpr std::size_t kBestShown = 3;

// --- Files ---

std::string characterContent(const combat::Character& character, const combat::HandOff& handOff) {
  return combat::characterFileContent(character, handOff);
}

// CHARACTR.KEP is a second name of CHARACTR.BAK, made in the same batch as
// whatever the launcher writes between fights and so on the disk before a
// fight begins: combat takes CHARACTR.BAK away at its start, and the kept
// copy is then the character's one name until the fight hands it back.
console::FileStore::Replacement keptCopy(std::string_view character) {
  return {kKeptCharacterFile, character, combat::kCharacterFile};
}

void keepCharacter(const Launcher& launcher, const combat::Character& character) {
  const std::string content = characterContent(character, launcher.handOff);
  launcher.files.replace({{combat::kCharacterFile, content}, keptCopy(content)});
}

std::string dateAndTime(std::filesystem::file_time_type when) {
  const std::time_t seconds = toTime(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// --- Screens ---

// An error the launcher cannot go on from: shown, told again on the
// standard error at the end, and the launcher ends with status 1.
Stage fail(Launcher& launcher, std::string_view heading, const std::vector<Line>& lines, std::string report) {
  screens::drawPage(launcher.console, heading);
  screens::showLines(launcher.console, 5, lines);
  std::vector<Line> folder = {{kLightGrey, "THE GAME'S FILES ARE LEFT AS THEY ARE, IN:"}};
  for (Line& line : screens::messageLines(launcher.files.folder().string(), kLightGrey, 2)) folder.push_back(line);
  screens::showLines(launcher.console, 17, folder);
  launcher.report = std::move(report);
  launcher.exitStatus = 1;
  if (showsHelpOn(launcher.console, screens::pressAnyKey(launcher.console, 21))) {
    return fail(launcher, heading, lines, launcher.report);
  }
  return Stage::End;
}

// A write of the launcher's own that failed: what could not be done and
// why, then one key, and the player goes on from where it was.
void writeFailed(Launcher& launcher, std::string_view what, const console::FatalError& error) {
  for (;;) {
    screens::drawPage(launcher.console, "A FILE COULD NOT BE WRITTEN");
    std::vector<Line> lines = {{kLightRed, std::string(what)}};
    for (Line& line : screens::messageLines(error.what(), kLightRed, 3)) lines.push_back(line);
    lines.push_back({kLightGrey, ""});
    lines.push_back({kLightGrey, "EVERY FILE OF THE GAME IS WHOLE: THE OLD ONE STAYS UNTIL A NEW ONE"});
    lines.push_back({kLightGrey, "IS WRITTEN COMPLETELY. YOU MAY TRY AGAIN, OR QUIT."});
    screens::showLines(launcher.console, 5, lines);
    if (!showsHelpOn(launcher.console, screens::pressAnyKey(launcher.console, 21))) return;
  }
}

std::string howItEnded(const RunResult& result) {
  if (!result.started) return "";
  if (result.signal != 0) {
    const char* name = strsignal(result.signal);
    return "(stopped by signal " + std::to_string(result.signal) + (name ? std::string(", ") + name : "") + ")";
  }
  return "(exit status " + std::to_string(result.exitStatus) + ")";
}

Stage programFailed(Launcher& launcher, std::string_view program, const RunResult& result) {
  std::string message = result.errorOutput;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  const std::string ending = howItEnded(result);
  std::vector<Line> lines = screens::messageLines(message, kLightRed, kMaxMessageLines);
  if (!ending.empty()) lines.push_back({kLightGrey, ending});
  return fail(launcher, console::upperCase(std::string(program) + " ENDED WITH AN ERROR"), lines,
              std::string(program) + " ended with an error: " + (message.empty() ? ending : message + " " + ending));
}

// Runs a program of the game with the terminal lent to it.
RunResult runGameProgram(Launcher& launcher, std::string_view program, std::string_view token) {
  return launcher.console.lendTerminal([&] { return launcher.runner.run(program, token, launcher.files.folder()); });
}

std::vector<Line> deathNotice(const combat::Character& c) {
  return {{kLightRed, screens::printable(c.name) + " THE " + screens::printable(c.className) + " HAS BEEN KILLED."},
          {kLightRed, "THE QUEST CAN BEGIN AGAIN WITH A NEW CHARACTER."}};
}

// The hall of fame gains the character's record; a failure is shown and the game goes on.
void enterHallOfFame(Launcher& launcher, const combat::Character& c, std::string_view fate) {
  try {
    addRecord(launcher.files, recordOf(c, fate, launcher.clock()));
  } catch (const console::FatalError& error) {
    writeFailed(launcher, "THE HALL OF FAME COULD NOT BE WRITTEN.", error);
  }
}

// --- The start ---

// A title ended by a signal from the player or the terminal (Ctrl-C, Ctrl-\,
// a hang-up, a termination) ends the game quietly, every file as it was.
bool endsTheGame(int signal) { return signal == SIGINT || signal == SIGHUP || signal == SIGTERM || signal == SIGQUIT; }

Stage title(Launcher& launcher) {
  const RunResult result = runGameProgram(launcher, kTitleProgram, console::launch::kTitleToken);
  if (result.started && endsTheGame(result.signal)) return Stage::End;
  if (!result.succeeded()) return programFailed(launcher, kTitleProgram, result);
  return Stage::Start;
}

Stage start(Launcher& launcher) {
  FolderState state = examineFolder(launcher.files);
  launcher.character = state.character;
  launcher.handOff = state.handOff;
  launcher.found = state.found;
  launcher.inTown = state.inTown;
  launcher.save = state.save;
  launcher.recoveredAs = "IS BACK AS BEFORE THAT FIGHT.";
  if (state.found == Found::Unreadable) {
    return fail(launcher, "A CHARACTER FILE CANNOT BE READ",
                screens::messageLines(state.problem, kLightRed, kMaxMessageLines),
                state.problem + " (move the file out of the game folder to start afresh)");
  }
  return state.saveIsNewerThanKeptCopy() ? Stage::Recovery : Stage::Menu;
}

// The last fight was cut off and the game was saved during it: the player
// chooses which copy goes on, the newer first. Nothing is written here.
Stage recovery(Launcher& launcher) {
  const combat::Character& saved = launcher.save.character;
  const combat::Character& kept = launcher.character;
  for (;;) {
    screens::drawPage(launcher.console, "THE LAST FIGHT WAS CUT OFF");
    screens::showLines(
        launcher.console, 5,
        {{kBrightWhite, "THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END, AND THE GAME WAS"},
         {kBrightWhite, "SAVED DURING IT. WHICH COPY GOES ON? THE NEWER COMES FIRST."},
         {kLightCyan, "(1) THE GAME SAVED DURING THAT FIGHT          ENTER"},
         {kBrightWhite, "    " + whoIs(saved) + ", " + console::fileForm(saved.experience) + " EXPERIENCE"},
         {kLightGrey, "    SAVED " + dateAndTime(*launcher.save.savedAt)},
         {kLightCyan, "(2) THE CHARACTER AS BEFORE THAT FIGHT"},
         {kBrightWhite, "    " + whoIs(kept) + ", " + console::fileForm(kept.experience) + " EXPERIENCE"}});
    screens::writeAt(launcher.console, 19, screens::kTextColumn, kLightGrey,
                     "NOTHING IS WRITTEN UNTIL THE NEXT FIGHT; THE SAVE STAYS AS IT IS.");
    screens::writeAt(launcher.console, 21, screens::kTextColumn, kLightGrey,
                     "ESC: THE START MENU WITH THE COPY BEFORE THE FIGHT.  ?: HOW TO PLAY.");
    const char key = launcher.console.readKey();
    if (showsHelpOn(launcher.console, key)) continue;
    if (key == '1' || key == console::kEnter) {
      launcher.character = saved;
      launcher.handOff = freshHandOff();
      launcher.recoveredAs = "IS BACK AS SAVED DURING THAT FIGHT.";
      return Stage::Menu;
    }
    if (key == '2' || key == console::kEsc) return Stage::Menu;
  }
}

// --- The start menu ---

std::vector<Line> characterStatus(const Launcher& launcher) {
  const combat::Character& c = launcher.character;
  const std::string points =
      whoIs(c) + ", HP " + console::fileForm(c.hp) + " / " + console::fileForm(c.maxHp) + ".";
  switch (launcher.found) {
    case Found::Character:
      return {{kBrightWhite, points},
              {kLightGrey, launcher.inTown ? "RESTING IN THE TOWN." : "WAITING FOR THE NEXT FIGHT."}};
    case Found::Recovered:
      return {{kLightRed, "THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END."},
              {kBrightWhite, screens::printable(c.name) + " " + launcher.recoveredAs},
              {kBrightWhite, points}};
    case Found::Nothing: return {{kBrightWhite, "THERE IS NO CHARACTER IN THIS GAME YET."}};
    case Found::Dead: return deathNotice(c);
    case Found::Unreadable: break;
  }
  return {};
}

std::vector<Line> saveStatus(const SavedGame& save) {
  if (!save.present) return {};
  if (!save.readable) return {{kLightRed, "THE SAVED GAME CANNOT BE READ."}};
  const std::string when = save.savedAt ? ", SAVED " + dateAndTime(*save.savedAt) : "";
  if (!save.living()) {
    return {{kLightGrey, "THE SAVED GAME: " + screens::printable(save.character.name) + ", KILLED" + when + "."}};
  }
  return {{kLightGrey, "THE SAVED GAME: " + screens::printable(save.character.name) + ", LEVEL " +
                           console::fileForm(save.character.level) + when + "."}};
}

MenuView menuView(const Launcher& launcher) {
  MenuView view;
  view.status = characterStatus(launcher);
  for (const Line& line : launcher.menuNotice) view.status.push_back(line);
  for (const Line& line : saveStatus(launcher.save)) view.status.push_back(line);
  view.canContinue = launcher.hasLivingCharacter();
  view.canLoad = launcher.save.present;
  const HallOfFame hall = loadHallOfFame(launcher.files);
  if (!hall.records.empty()) view.best = tableLines(hall, kBestShown, screens::kTextWidth);
  view.folder = launcher.files.folder().string();
  return view;
}

// The living character gives way to another; it enters the hall of fame.
void retire(Launcher& launcher) { enterHallOfFame(launcher, launcher.character, kFateRetired); }

// VORNAL1.SAV holds ten numbers raised by the save addends; reading takes them off.
Stage loadSavedGame(Launcher& launcher) {
  launcher.save = examineSave(launcher.files);
  const SavedGame& save = launcher.save;
  if (!save.readable) {
    launcher.menuNotice = {{kLightRed, "THE SAVED GAME CANNOT BE READ:"}};
    for (Line& line : screens::messageLines(save.present ? save.problem : "File not found: VORNAL1.SAV", kLightRed, 3)) {
      launcher.menuNotice.push_back(line);
    }
    return Stage::Menu;
  }
  if (!save.living()) {
    // As a dead CHARACTR.BAK: the character is not brought back.
    launcher.menuNotice = {{kLightRed, "THE SAVED GAME HOLDS A DEAD CHARACTER:"}};
    for (const Line& line : deathNotice(save.character)) launcher.menuNotice.push_back(line);
    return Stage::Menu;
  }
  if (launcher.hasLivingCharacter()) {
    if (!confirmReplacing(launcher.console, launcher.character, "THE SAVED GAME")) return Stage::Menu;
    retire(launcher);
  }
  launcher.character = save.character;
  launcher.handOff = freshHandOff();
  launcher.found = Found::Character;
  launcher.inTown = false;
  return Stage::Combat;
}

Stage menu(Launcher& launcher) {
  const MenuChoice choice = chooseFromMenu(launcher.console, menuView(launcher));
  launcher.menuNotice.clear();
  launcher.afterFailedStart = Stage::Menu;
  switch (choice) {
    case MenuChoice::Continue: return launcher.inTown ? Stage::Town : Stage::Combat;
    case MenuChoice::Load: return loadSavedGame(launcher);
    case MenuChoice::NewCharacter:
      launcher.replacing = launcher.hasLivingCharacter();
      if (launcher.replacing && !confirmReplacing(launcher.console, launcher.character, "A NEW CHARACTER")) {
        return Stage::Menu;
      }
      return Stage::NewCharacter;
    case MenuChoice::HowToPlay: showHowToPlay(launcher.console); return Stage::Menu;
    case MenuChoice::HallOfFame: showHallOfFame(launcher.console, loadHallOfFame(launcher.files)); return Stage::Menu;
    case MenuChoice::Quit: return Stage::End;
  }
  return Stage::End;
}

Stage newCharacterStage(Launcher& launcher) {
  for (;;) {
    const std::optional<std::string> name = enterName(launcher.console);
    if (!name) return Stage::Menu;
    if (const combat::CharacterClass* chosen = chooseClass(launcher.console, *name)) {
      if (launcher.replacing) retire(launcher);
      launcher.replacing = false;
      launcher.character = newCharacter(*name, *chosen);
      launcher.handOff = freshHandOff();
      launcher.found = Found::Character;
      launcher.inTown = false;
      return Stage::Combat;
    }
  }
}

// --- Fights and the town ---

Stage fight(Launcher& launcher) {
  // The next step of an earlier fight stays until combat replaces it at its
  // exit: only a new file is this fight's.
  const std::optional<console::FileStore::Identity> earlierStep = launcher.files.identity(combat::kOptionsFile);
  try {
    prepareCombat(launcher);
  } catch (const console::FatalError& error) {
    writeFailed(launcher, "THE FIGHT CANNOT BEGIN: ITS FILES COULD NOT BE WRITTEN.", error);
    return launcher.afterFailedStart;
  }
  launcher.inTown = false;
  const RunResult result = runGameProgram(launcher, kCombatProgram, console::launch::kCombatToken);
  if (!result.succeeded()) return programFailed(launcher, kCombatProgram, result);
  std::string step;
  try {
    if (earlierStep && launcher.files.identity(combat::kOptionsFile) == earlierStep) {
      throw console::FatalError("Left from an earlier fight", std::string(combat::kOptionsFile));
    }
    step = combat::readOptions(launcher.files.read(combat::kOptionsFile));
    combat::readCharacterFile(launcher.files.read(combat::kCharacterFile), launcher.character, launcher.handOff);
  } catch (const console::FatalError& error) {
    return fail(launcher, "COMBAT LEFT NO CHARACTER", screens::messageLines(error.what(), kLightRed, kMaxMessageLines),
                std::string("combat ended without handing the character back: ") + error.what());
  }
  if (step != combat::kStepQuit && step != combat::kStepTown && step != combat::kStepDead) {
    return fail(launcher, "COMBAT NAMED AN UNKNOWN NEXT STEP",
                screens::messageLines("OPTIONS.DAT holds " + step, kLightRed, 2),
                "combat named an unknown next step in OPTIONS.DAT: " + step);
  }
  // The fight ended properly and CHARACTR.BAK holds its outcome; the kept
  // copy becomes its second name (the town's batch makes it there). Where
  // that cannot be done, the copy of before the fight stays, CHARACTR.BAK
  // goes before it at the next start, and the next fight makes it again.
  launcher.found = launcher.character.hp > 0 ? Found::Character : Found::Dead;
  if (step == combat::kStepTown) return Stage::Town;
  try {
    launcher.files.replace({keptCopy(characterContent(launcher.character, launcher.handOff))});
  } catch (const console::FatalError&) {
  }
  if (step == combat::kStepDead) {
    enterHallOfFame(launcher, launcher.character, kFateKilled);
    launcher.save = examineSave(launcher.files);
    return Stage::Menu;
  }
  return Stage::End;
}

Stage town(Launcher& launcher) {
  std::string welcome = "WELCOME TO TOWN.";
  // The next start comes back here when the player quits in the town.
  try {
    const std::string character = characterContent(launcher.character, launcher.handOff);
    launcher.files.replace({keptCopy(character), {kTownFile, combat::optionsContent(combat::kStepTown)}});
    launcher.inTown = true;
  } catch (const console::FatalError& error) {
    welcome = "THE NEXT START CANNOT KNOW THE CHARACTER IS IN TOWN:\n" + std::string(error.what());
  }
  const TownExit exit =
      visitTown(launcher.console, launcher.character, launcher.handOff.separatorText,
                [&](const combat::Character& changed) { keepCharacter(launcher, changed); }, welcome);
  launcher.afterFailedStart = Stage::Town;
  return exit == TownExit::Leave ? Stage::Combat : Stage::End;
}

}  // namespace

std::string videoChoiceFor(int rows) { return rows >= kMinRowsForTallScreen ? "1" : "2"; }

// One batch with one flush of the folder, and only what changed: VORNAL1.CFG
// stays the same from fight to fight, and so do CHARACTR.BAK and its kept
// copy when the fight or the town before wrote them as they are.
// GAMEDATA.TMP, the same texts for every fight, is a second name of
// GAMEDATA.KEP: a crash that takes it away loses nothing, so a fight that
// needs nothing else written starts without waiting for the disk. Nothing
// is copied, and combat's start-up, which deletes GAMEDATA.TMP and
// CHARACTR.BAK, only takes names away. CHARACTR.BAK comes before its copy:
// whatever happens next, it is the newest copy there is.
void prepareCombat(Launcher& launcher) {
  const console::FileStore& files = launcher.files;
  combat::HandOff written = freshHandOff();
  written.videoChoice = videoChoiceFor(launcher.terminalRows());
  const std::string configuration = combat::configurationContent(written);
  const std::string gameData = combat::gameDataContent(written);
  const std::string character = characterContent(launcher.character, launcher.handOff);
  std::vector<console::FileStore::Replacement> batch;
  if (!files.holds(combat::kConfigFile, configuration)) batch.push_back({combat::kConfigFile, configuration});
  if (!files.holds(kKeptGameDataFile, gameData)) batch.push_back({kKeptGameDataFile, gameData});
  batch.push_back({combat::kGameDataFile, gameData, kKeptGameDataFile, false});
  if (!files.holds(combat::kCharacterFile, character)) batch.push_back({combat::kCharacterFile, character});
  batch.push_back(keptCopy(character));
  files.replace(batch);
  if (files.exists(kTownFile)) files.remove(kTownFile);
}

Stage runStage(Launcher& launcher, Stage stage) {
  switch (stage) {
    case Stage::Title: return title(launcher);
    case Stage::Start: return start(launcher);
    case Stage::Recovery: return recovery(launcher);
    case Stage::Menu: return menu(launcher);
    case Stage::NewCharacter: return newCharacterStage(launcher);
    case Stage::Combat: return fight(launcher);
    case Stage::Town: return town(launcher);
    case Stage::End: break;
  }
  return Stage::End;
}

int runLauncher(Launcher& launcher, Stage first) {
  Stage stage = first;
  try {
    while (stage != Stage::End) stage = runStage(launcher, stage);
  } catch (const console::InputClosed&) {
    // No key can come any more; every file already holds the latest.
  }
  return launcher.exitStatus;
}

}  // namespace zuvav
