// The launcher's stages: each runs with what it holds and returns the next.
#include "launcher.h"

#include <csignal>
#include <optional>
#include <utility>

#include "character_creation.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/handoff_files.h"
#include "hall_of_fame.h"
#include "how_to_play.h"
#include "pending_records.h"
#include "launcher_screens.h"
#include "start_menu.h"
#include "town.h"

namespace zuvav {
namespace {

using console::color::kLightGrey;
using console::color::kLightRed;

// The folder as the screens name it: its path, or the name it was given.
std::string shownFolder(const Launcher& launcher) {
  return launcher.folderName.empty() ? launcher.files.folder().string() : launcher.folderName;
}
using screens::Line;

constexpr int kMaxMessageLines = 8;
constexpr std::size_t kBestShown = 3;
constexpr std::string_view kBackAsBeforeTheFight = "IS BACK AS BEFORE THAT FIGHT.";
constexpr std::string_view kBackAsSaved = "IS BACK AS SAVED DURING THAT FIGHT.";

// Runs a program of the game with the terminal lent to it.
RunResult runGameProgram(Launcher& launcher, std::string_view program, std::string_view token) {
  return launcher.console.lendTerminal([&] { return launcher.runner.run(program, token, launcher.files.folder()); });
}

stages::Failure programFailed(std::string_view program, const RunResult& result, bool backToTheMenu = false) {
  const std::string message = programMessage(result);
  const std::string ending = howItEnded(result);
  std::vector<Line> lines = screens::messageLines(message, kLightRed, kMaxMessageLines);
  if (!ending.empty()) lines.push_back({kLightGrey, ending});
  return {console::upperCase(std::string(program) + " ENDED WITH AN ERROR"), std::move(lines),
          std::string(program) + " ended with an error: " + (message.empty() ? ending : message + " " + ending),
          backToTheMenu};
}

// What the start menu says of a landing of the records that waited for the
// hall of fame: those it took, or why they still wait and where.
std::vector<Line> landingNotice(const Landing& landing) {
  if (landing.failure) {
    const std::string count = std::to_string(landing.waiting) + (landing.waiting == 1 ? " RECORD WAITS" : " RECORDS WAIT");
    return {screens::messageLines("THE HALL OF FAME CANNOT BE WRITTEN: " + std::string(landing.failure->what()),
                                  kLightRed, 1)
                .front(),
            {kLightRed, count + (landing.kept ? " IN " + std::string(kPendingScoresFile) + " FOR THE NEXT START."
                                              : " WHILE THE GAME RUNS.")}};
  }
  if (landing.landed.size() == 1) {
    const Record& r = landing.landed.front();
    return {{kLightGrey, "THE HALL OF FAME HAS TAKEN THE RECORD OF " + screens::printable(r.name).substr(0, 20) + "."}};
  }
  if (!landing.landed.empty()) {
    return {{kLightGrey, "THE HALL OF FAME HAS TAKEN " + std::to_string(landing.landed.size()) + " RECORDS THAT WAITED."}};
  }
  return {};
}

// Every record that waits for the hall of fame is tried again; what the
// start menu says of it.
std::vector<Line> landWaitingRecords(Launcher& launcher) {
  return landingNotice(landPending(launcher.files, launcher.unkeptRecords));
}

// The hall of fame gains the character's record: kept first (SCORES.NEW,
// or the launcher's memory where that cannot be written), then added to
// SCORES.DAT with any that waited. A failure is shown, and the key that
// ends it tries again; the game goes on either way. Returns what the start
// menu says of it: nothing when the record went in at once.
std::vector<Line> enterHallOfFame(Launcher& launcher, const game::Character& c, std::string_view fate) {
  const Record record = recordOf(c, fate, launcher.clock());
  try {
    keepPending(launcher.files, record);
  } catch (const console::FatalError&) {
    launcher.unkeptRecords.push_back(record);
  }
  const Landing landing = landPending(launcher.files, launcher.unkeptRecords);
  if (!landing.failure) {
    // Only those that waited from before are news.
    return landing.landed.size() > 1 ? landingNotice(landing) : std::vector<Line>{};
  }
  showHallOfFameFailure(launcher.console, c, *landing.failure, landing.kept);
  return landWaitingRecords(launcher);
}

// The living character gives way to another; it enters the hall of fame.
void retire(Launcher& launcher, const game::Character& c) { enterHallOfFame(launcher, c, kFateRetired); }

// --- The start ---

// A title ended by a signal from the player or the terminal (Ctrl-C, Ctrl-\,
// a hang-up, a termination) ends the game quietly, every file as it was.
bool endsTheGame(int signal) { return signal == SIGINT || signal == SIGHUP || signal == SIGTERM || signal == SIGQUIT; }

Stage run(Launcher& launcher, stages::Title) {
  const RunResult result = runGameProgram(launcher, kTitleProgram, console::launch::kTitleToken);
  if (result.started && endsTheGame(result.signal)) return stages::End{};
  if (!result.succeeded()) return programFailed(kTitleProgram, result);
  return stages::Start{};
}

// Every start tries again the records that wait for the hall of fame.
Stage run(Launcher& launcher, stages::Start) {
  std::vector<Line> landing = landWaitingRecords(launcher);
  FolderState state = examineFolder(launcher.files);
  if (state.found == Found::Unreadable) {
    return stages::Failure{"A CHARACTER FILE CANNOT BE READ",
                           screens::messageLines(state.problem, kLightRed, kMaxMessageLines),
                           state.problem + " (move the file out of the game folder to start afresh)"};
  }
  const bool saveIsNewer = state.saveIsNewerThanKeptCopy();
  stages::Menu menu{{std::move(state.character), std::move(state.handOff)},
                    state.found,
                    state.inTown,
                    std::string(kBackAsBeforeTheFight),
                    std::move(state.save),
                    std::move(landing)};
  if (saveIsNewer) return stages::Recovery{std::move(menu)};
  return menu;
}

// Nothing is written here: the copy chosen is written before the next fight.
Stage run(Launcher& launcher, stages::Recovery recovery) {
  stages::Menu& menu = recovery.menu;
  if (chooseRecoveredCopy(launcher.console, menu.save, menu.player.character) == RecoveredCopy::Saved) {
    menu.player = {menu.save.character, freshHandOff()};
    menu.recoveredAs = kBackAsSaved;
  }
  return std::move(menu);
}

// --- The start menu ---

MenuView menuView(const Launcher& launcher, const stages::Menu& menu) {
  MenuView view;
  view.status = characterStatus(menu.player.character, menu.found, menu.inTown, menu.recoveredAs);
  for (const Line& line : menu.notice) view.status.push_back(line);
  for (const Line& line : saveStatus(menu.save)) view.status.push_back(line);
  view.canContinue = menu.living();
  view.canLoad = menu.save.present;
  const HallOfFame hall = loadHallOfFame(launcher.files);
  if (!hall.records.empty()) view.best = tableLines(hall, kBestShown, screens::kTextWidth);
  view.folder = shownFolder(launcher);
  return view;
}

// `player`, made or loaded in place of the menu's character, goes into its
// first fight; should that not begin, the menu offers it.
stages::Fight firstFight(stages::Menu menu, Player player) {
  menu.player = player;
  menu.found = Found::Character;
  menu.inTown = false;
  return {std::move(player), std::move(menu)};
}

// VORNAL1.SAV holds ten numbers raised by the save addends; reading takes
// them off. A save of the character in play takes it back to where it was
// saved; a save of another replaces it, and it retires.
Stage loadSavedGame(Launcher& launcher, stages::Menu menu) {
  menu.save = examineSave(launcher.files);
  if (!menu.save.readable) {
    menu.notice = unreadableSaveNotice(menu.save);
    return menu;
  }
  if (!menu.save.living()) {
    // As a dead CHARACTR.BAK: the character is not brought back.
    menu.notice = deadSaveNotice(menu.save);
    return menu;
  }
  if (menu.living()) {
    const game::Character& inPlay = menu.player.character;
    if (isSameCharacter(inPlay, menu.save.character)) {
      if (!confirmGoingBack(launcher.console, inPlay, menu.save.character)) return menu;
    } else {
      if (!confirmReplacing(launcher.console, inPlay, "THE SAVED GAME")) return menu;
      retire(launcher, inPlay);
    }
  }
  Player loaded{menu.save.character, freshHandOff()};
  return firstFight(std::move(menu), std::move(loaded));
}

Stage run(Launcher& launcher, stages::Menu menu) {
  const MenuChoice choice = chooseFromMenu(launcher.console, menuView(launcher, menu));
  menu.notice.clear();
  switch (choice) {
    case MenuChoice::Continue: {
      if (menu.inTown) return stages::Town{menu.player};
      Player player = menu.player;
      return stages::Fight{std::move(player), std::move(menu)};
    }
    case MenuChoice::Load: return loadSavedGame(launcher, std::move(menu));
    case MenuChoice::NewCharacter:
      if (menu.living() && !confirmReplacing(launcher.console, menu.player.character, "A NEW CHARACTER")) {
        return menu;
      }
      return stages::NewCharacter{std::move(menu)};
    case MenuChoice::HowToPlay: showHowToPlay(launcher.console); return menu;
    case MenuChoice::HallOfFame: showHallOfFame(launcher.console, loadHallOfFame(launcher.files)); return menu;
    case MenuChoice::Quit: return stages::End{};
  }
  return stages::End{};
}

// A living character the new one replaces retires once the new one is made.
// The rules of a fight come between the making and the first fight: that is
// once in a character's life, and nothing is written before them, so a
// character that exists has seen them and a continuing one never sees them
// again.
Stage run(Launcher& launcher, stages::NewCharacter creation) {
  for (;;) {
    const std::optional<std::string> name = enterName(launcher.console);
    if (!name) return std::move(creation.from);
    if (const game::CharacterClass* chosen = chooseClass(launcher.console, *name)) {
      showFightRules(launcher.console);
      if (creation.from.living()) retire(launcher, creation.from.player.character);
      return firstFight(std::move(creation.from), {newCharacter(*name, *chosen), freshHandOff()});
    }
  }
}

// --- Fights and the town ---

bool isKnownStep(std::string_view step) {
  return step == game::kStepQuit || step == game::kStepTown || step == game::kStepDead;
}

Stage run(Launcher& launcher, stages::Fight fight) {
  // The next step of an earlier fight stays until combat replaces it at its
  // exit: only a new file is this fight's.
  const std::optional<console::FileStore::Identity> earlierStep = launcher.files.identity(game::kOptionsFile);
  try {
    prepareCombat(launcher.files, fight.player, launcher.terminalRows());
  } catch (const console::FatalError& error) {
    showWriteFailure(launcher.console, "THE FIGHT CANNOT BEGIN: ITS FILES COULD NOT BE WRITTEN.", error);
    return std::visit([](auto& from) -> Stage { return std::move(from); }, fight.ifItCannotBegin);
  }
  const RunResult result = runGameProgram(launcher, kCombatProgram, console::launch::kCombatToken);
  // A fight that was killed, crashed or ended with a status of its own left
  // the files as they were at that moment: the start menu offers the
  // character as the next start would. A combat that cannot be run at all
  // would fail again, and ends the game.
  if (!result.succeeded()) return programFailed(kCombatProgram, result, result.started);
  FightOutcome outcome;
  try {
    outcome = readFightOutcome(launcher.files, earlierStep, std::move(fight.player));
  } catch (const console::FatalError& error) {
    return stages::Failure{"COMBAT LEFT NO CHARACTER", screens::messageLines(error.what(), kLightRed, kMaxMessageLines),
                           std::string("combat ended without handing the character back: ") + error.what()};
  }
  if (!isKnownStep(outcome.step)) {
    return stages::Failure{"COMBAT NAMED AN UNKNOWN NEXT STEP",
                           screens::messageLines("OPTIONS.DAT holds " + outcome.step, kLightRed, 2),
                           "combat named an unknown next step in OPTIONS.DAT: " + outcome.step};
  }
  if (outcome.step == game::kStepTown) return stages::Town{std::move(outcome.player)};
  if (outcome.step == game::kStepDead) {
    // The record is kept before anything else is written.
    std::vector<Line> notice = enterHallOfFame(launcher, outcome.player.character, kFateKilled);
    keepFightOutcome(launcher.files, outcome.player);
    const Found found = outcome.player.character.hp > 0 ? Found::Character : Found::Dead;
    return stages::Menu{std::move(outcome.player), found, false, {}, examineSave(launcher.files), std::move(notice)};
  }
  keepFightOutcome(launcher.files, outcome.player);
  return stages::End{};
}

// The hall of fame as it was before a record that is taken back: the file
// written again, or removed where there was none.
void restoreScores(const console::FileStore& files, bool hadScores, const std::string& before) {
  if (hadScores) {
    files.replace(kScoresFile, before);
  } else if (files.exists(kScoresFile)) {
    files.remove(kScoresFile);
  }
}

// A victor enters the hall of fame, then leaves the folder with its saved
// game, which would bring it back to retire again, and the start menu tells
// of its glory. It retires once or not at all: should its record not be
// written, it stays in the town; should its files not all go, its record is
// taken back and it stays in the town, its files written again. The records
// that wait go in first, so that SCORES.NEW is gone before SCORES.DAT changes.
Stage retireInGlory(Launcher& launcher, Player player) {
  const console::FileStore& files = launcher.files;
  const game::Character& c = player.character;
  landWaitingRecords(launcher);
  const bool hadScores = files.exists(kScoresFile);
  ScoresUpdate scores;
  try {
    scores = scoresWith(files, {recordOf(c, gloriousFate(c), launcher.clock())});
    files.replace(kScoresFile, scores.after);
  } catch (const console::FatalError& error) {
    showWriteFailure(launcher.console, "THE HALL OF FAME COULD NOT BE WRITTEN: THE CHARACTER STAYS.", error);
    return stages::Town{std::move(player)};
  }
  try {
    removeCharacter(files, c);
  } catch (const console::FatalError& error) {
    std::string what = "THE CHARACTER'S FILES COULD NOT BE REMOVED: IT STAYS, NOT RETIRED.";
    try {
      restoreScores(files, hadScores, scores.before);
    } catch (const console::FatalError&) {
      what = "THE CHARACTER'S FILES COULD NOT BE REMOVED; ITS RECORD STAYS TOO.";
    }
    try {
      keepCharacter(files, player);
    } catch (const console::FatalError&) {
      // The town writes its kept copy again, and says so when it cannot.
    }
    showWriteFailure(launcher.console, what, error);
    return stages::Town{std::move(player)};
  }
  return stages::Menu{std::move(player), Found::Victor, false, {}, examineSave(files), {}};
}

Stage run(Launcher& launcher, stages::Town town) {
  std::string welcome = "WELCOME TO TOWN.";
  try {
    markInTown(launcher.files, town.player);
  } catch (const console::FatalError& error) {
    welcome = "THE NEXT START CANNOT KNOW THE CHARACTER IS IN TOWN:\n" + std::string(error.what());
  }
  const game::HandOff& carried = town.player.handOff;
  const TownExit exit = visitTown(
      launcher.console, town.player.character, carried.separatorText,
      [&](const game::Character& changed) { keepCharacter(launcher.files, {changed, carried}); }, welcome);
  if (exit == TownExit::Quit) return stages::End{};
  if (exit == TownExit::RetireInGlory) return retireInGlory(launcher, std::move(town.player));
  Player player = town.player;
  return stages::Fight{std::move(player), std::move(town)};
}

// --- The errors and the end ---

Stage run(Launcher& launcher, stages::Failure failure) {
  showError(launcher.console, failure.heading, failure.lines, shownFolder(launcher));
  if (failure.backToTheMenu) return stages::Start{};
  return stages::End{1, std::move(failure.report)};
}

Stage run(Launcher&, stages::End end) { return end; }

// Where no key can come any more, the launcher ends at the stage it is in:
// with the error it shows, or quietly.
stages::End endWithoutKeys(const Stage& stage) {
  if (const auto* failure = std::get_if<stages::Failure>(&stage)) return {1, failure->report};
  return {};
}

}  // namespace

Stage runStage(Launcher& launcher, Stage&& stage) {
  return std::visit([&](auto& current) -> Stage { return run(launcher, std::move(current)); }, stage);
}

stages::End runLauncher(Launcher& launcher, Stage first) {
  Stage stage = std::move(first);
  while (!std::holds_alternative<stages::End>(stage)) {
    const stages::End ifNoKeyComes = endWithoutKeys(stage);
    try {
      stage = runStage(launcher, std::move(stage));
    } catch (const console::InputClosed&) {
      return ifNoKeyComes;
    }
  }
  return std::get<stages::End>(std::move(stage));
}

}  // namespace zuvav
