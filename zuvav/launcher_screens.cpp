// Drawing the launcher's own screens and the start menu's texts.
#include "launcher_screens.h"

#include <cstring>
#include <ctime>

#include "console/number_text.h"
#include "console/vocabulary.h"
#include "game/ranks.h"
#include "hall_of_fame.h"
#include "how_to_play.h"
#include "pending_records.h"
#include "start_menu.h"

namespace zuvav {
namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using screens::Line;

// Draws full-screen pages on the console and composes the coloured lines that the start menu
// shows. Each page is drawn by a function of its own, and a loop around it draws it again for as
// long as the key read was one that opened the help, which has covered the page by then. The
// functions that return lines draw nothing, so their callers decide where the text goes. No game
// file is written here: a choice or a message only goes back to the caller, which acts on it.
constexpr int kMessageRow = 5;
constexpr int kFolderRow = 17;
constexpr int kKeyRow = 21;

// Local time by localtime_r, which fills the caller's own tm instead of a shared one. With a
// four-digit year the format gives 16 characters, well within the 32 of the buffer.
std::string dateAndTime(std::filesystem::file_time_type when) {
  const std::time_t seconds = toTime(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

void drawError(console::Console& console, std::string_view heading, const std::vector<Line>& lines,
               const std::filesystem::path& folder) {
  screens::drawPage(console, heading);
  screens::showLines(console, kMessageRow, lines);
  std::vector<Line> where = {{kLightGrey, "THE GAME'S FILES ARE LEFT AS THEY ARE, IN:"}};
  // The folder's lines are appended behind the fixed sentence, so that both go out as one block
  // from kFolderRow, clear of the message above.
  for (Line& line : screens::messageLines(folder.string(), kLightGrey, 2)) where.push_back(line);
  screens::showLines(console, kFolderRow, where);
}

// What could not be done and why, and then what the player is to know of it.
void drawWriteFailure(console::Console& console, std::string_view what, const console::FatalError& error,
                      const std::vector<Line>& after) {
  screens::drawPage(console, "A FILE COULD NOT BE WRITTEN");
  std::vector<Line> lines = {{kLightRed, std::string(what)}};
  for (Line& line : screens::messageLines(error.what(), kLightRed, 3)) lines.push_back(line);
  // An empty line parts the red cause from the advice that follows it.
  lines.push_back({kLightGrey, ""});
  for (const Line& line : after) lines.push_back(line);
  screens::showLines(console, kMessageRow, lines);
}

// Only showWriteFailure uses this advice. The hall of fame's page passes its own text, because
// there the player has to learn where the record waits.
const std::vector<Line> kEveryFileIsWhole = {
    {kLightGrey, "EVERY FILE OF THE GAME IS WHOLE: THE OLD ONE STAYS UNTIL A NEW ONE"},
    {kLightGrey, "IS WRITTEN COMPLETELY. YOU MAY TRY AGAIN, OR QUIT."}};

// Needs a save whose savedAt holds a value, since the SAVED line dereferences it. The keys named
// on this page have to agree with those that chooseRecoveredCopy accepts: ENTER for the first
// copy, ESC for the second.
void drawRecoveryChoice(console::Console& console, const SavedGame& save, const game::Character& kept) {
  const game::Character& saved = save.character;
  screens::drawPage(console, "THE LAST FIGHT WAS CUT OFF");
  screens::showLines(console, kMessageRow,
                     {{kBrightWhite, "THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END, AND THE GAME WAS"},
                      {kBrightWhite, "SAVED DURING IT. WHICH COPY GOES ON? THE NEWER COMES FIRST."},
                      {kLightCyan, "(1) THE GAME SAVED DURING THAT FIGHT          ENTER"},
                      {kBrightWhite, "    " + whoIs(saved) + ", " + console::fileForm(saved.experience) + " EXPERIENCE"},
                      {kLightGrey, "    SAVED " + dateAndTime(*save.savedAt)},
                      {kLightCyan, "(2) THE CHARACTER AS BEFORE THAT FIGHT"},
                      {kBrightWhite, "    " + whoIs(kept) + ", " + console::fileForm(kept.experience) + " EXPERIENCE"}});
  screens::writeAt(console, 19, screens::kTextColumn, kLightGrey,
                   "NOTHING IS WRITTEN UNTIL THE NEXT FIGHT; THE SAVE STAYS AS IT IS.");
  screens::writeAt(console, kKeyRow, screens::kTextColumn, kLightGrey,
                   "ESC: THE START MENU WITH THE COPY BEFORE THE FIGHT.  ?: HOW TO PLAY.");
}

}  // namespace

void showError(console::Console& console, std::string_view heading, const std::vector<Line>& lines,
               const std::filesystem::path& folder) {
  // The page is drawn at least once; a key that opened the help leads to a new drawing, and any
  // other key ends the message.
  do {
    drawError(console, heading, lines, folder);
  } while (showsHelpOn(console, screens::pressAnyKey(console, kKeyRow)));
}

void showWriteFailure(console::Console& console, std::string_view what, const console::FatalError& error) {
  do {
    drawWriteFailure(console, what, error, kEveryFileIsWhole);
  } while (showsHelpOn(console, screens::pressAnyKey(console, kKeyRow)));
}

// The text is built once, before the loop, as nothing in it changes while the help is shown. This
// function only shows the failure and waits: the new try that the text promises for the key press
// is up to the caller, after the return.
void showHallOfFameFailure(console::Console& console, const game::Character& c, const console::FatalError& error,
                           bool kept) {
  // The name is cut after printable has treated it, so the limit counts what is really shown: of a
  // 26-letter name the first 20 letters stay, and a shorter one stays whole.
  const std::string whose = "THE RECORD OF " + screens::printable(c.name).substr(0, 20);
  // A std::string is made of the string_view because the two cannot be joined with +.
  const std::string where = std::string(kPendingScoresFile);
  const std::string text =
      kept ? whose + " IS KEPT IN " + where +
                 " UNTIL THE HALL OF FAME TAKES IT: AT EVERY START, AND AS SOON AS A KEY IS PRESSED NOW."
           : whose + " CANNOT BE KEPT IN " + where +
                 " EITHER: IT WAITS WHILE THE GAME RUNS, AND IS TRIED AGAIN AS SOON AS A KEY IS PRESSED NOW.";
  const std::vector<Line> after = screens::messageLines(text, kLightGrey, 3);
  do {
    drawWriteFailure(console, "THE HALL OF FAME COULD NOT BE WRITTEN.", error, after);
  } while (showsHelpOn(console, screens::pressAnyKey(console, kKeyRow)));
}

std::string programMessage(const RunResult& result) {
  // Works on a copy, so the result keeps its output as it came. Only line ends at the very end go:
  // "A\nB\r\n" becomes "A\nB", and a text of nothing but line ends becomes empty.
  std::string message = result.errorOutput;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// The order of the tests matters: without a start neither number means anything, and a program
// ended by a signal has no exit status of its own. When PosixRunner loses track of the child it
// sets -1, which reads "(exit status -1)".
std::string howItEnded(const RunResult& result) {
  if (!result.started) return "";
  if (result.signal != 0) {
    // strsignal may give null on some systems; the text is then just "(stopped by signal 9)", with
    // no name behind the number.
    const char* name = strsignal(result.signal);
    return "(stopped by signal " + std::to_string(result.signal) + (name ? std::string(", ") + name : "") + ")";
  }
  return "(exit status " + std::to_string(result.exitStatus) + ")";
}

// Returns only on one of the four keys below; any other key draws the page again and waits for the
// next.
RecoveredCopy chooseRecoveredCopy(console::Console& console, const SavedGame& save, const game::Character& kept) {
  for (;;) {
    drawRecoveryChoice(console, save, kept);
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (key == '1' || key == console::kEnter) return RecoveredCopy::Saved;
    if (key == '2' || key == console::kEsc) return RecoveredCopy::BeforeTheFight;
  }
}

// Shared by the menu's status of a dead character and by deadSaveNotice, so that both tell of a
// death in the same words.
std::vector<Line> deathNotice(const game::Character& c) {
  return {{kLightRed, screens::printable(c.name) + " THE " + screens::printable(c.className) + " HAS BEEN KILLED."},
          {kLightRed, "THE QUEST CAN BEGIN AGAIN WITH A NEW CHARACTER."}};
}

// `inTown` counts only for Found::Character and `recoveredAs` only for Found::Recovered. The line
// of points is made before the switch, so `c` has to be a usable character even when `found` is
// Nothing or Unreadable.
std::vector<Line> characterStatus(const game::Character& c, Found found, bool inTown, std::string_view recoveredAs) {
  const std::string points = whoIs(c) + " (" + std::string(game::rankOf(c.level).name) + "), HP " +
                             console::fileForm(c.hp) + " / " + console::fileForm(c.maxHp) + ".";
  switch (found) {
    case Found::Character:
      return {{kBrightWhite, points}, {kLightGrey, inTown ? "RESTING IN THE TOWN." : "WAITING FOR THE NEXT FIGHT."}};
    case Found::Recovered:
      return {{kLightRed, "THE LAST FIGHT WAS CUT OFF BEFORE IT COULD END."},
              {kBrightWhite, screens::printable(c.name) + " " + std::string(recoveredAs)},
              {kBrightWhite, points}};
    case Found::Nothing: return {{kBrightWhite, "THERE IS NO CHARACTER IN THIS GAME YET."}};
    case Found::Dead: return deathNotice(c);
    case Found::Victor:
      return {{console::color::kYellow, whoIs(c) + ", " + gloriousFate(c) + "."},
              {kBrightWhite, "THE HALL OF FAME HONOURS THE VICTOR; A NEW CHARACTER CAN BEGIN."}};
    // Nothing is said of it here: the empty list below is the answer. With every case named and no
    // default, a compiler can warn when Found gains a value.
    case Found::Unreadable: break;
  }
  return {};
}

// The tests go from the outside in: the character's fields are used only once the save is known to
// be there and readable.
std::vector<Line> saveStatus(const SavedGame& save) {
  if (!save.present) return {};
  if (!save.readable) return {{kLightRed, "THE SAVED GAME CANNOT BE READ."}};
  // The time brings its own leading comma, so a save without one still gives a whole sentence,
  // ending in "LEVEL 3." for a character of level 3.
  const std::string when = save.savedAt ? ", SAVED " + dateAndTime(*save.savedAt) : "";
  if (!save.living()) {
    return {{kLightGrey, "THE SAVED GAME: " + screens::printable(save.character.name) + ", KILLED" + when + "."}};
  }
  return {{kLightGrey, "THE SAVED GAME: " + screens::printable(save.character.name) + ", LEVEL " +
                           console::fileForm(save.character.level) + when + "."}};
}

std::vector<Line> unreadableSaveNotice(const SavedGame& save) {
  std::vector<Line> notice = {{kLightRed, "THE SAVED GAME CANNOT BE READ:"}};
  // A save that is not there has no problem of its own to report, so a fixed text stands in for it
  // under the same heading.
  for (Line& line : screens::messageLines(save.present ? save.problem : "File not found: VORNAL1.SAV", kLightRed, 3)) {
    notice.push_back(line);
  }
  return notice;
}

// Reads the character without asking whether the save is readable or its character dead; the
// caller settles both first.
std::vector<Line> deadSaveNotice(const SavedGame& save) {
  std::vector<Line> notice = {{kLightRed, "THE SAVED GAME HOLDS A DEAD CHARACTER:"}};
  for (const Line& line : deathNotice(save.character)) notice.push_back(line);
  return notice;
}

}  // namespace zuvav
