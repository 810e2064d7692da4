// The start menu's screen and the questions before a replacement or a load.
#include "start_menu.h"

#include <array>
#include <functional>
#include <optional>

#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "how_to_play.h"

namespace zuvav {
namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using console::color::kYellow;

// The page is stacked without overlap: five status rows from 5 end at 9, the six choices from 11
// end at 16 when all are offered, the hall's heading stands at 17 and its lines have 18 to 21
// before the folder at 22. One more choice would land on the hall's heading unless the rows below
// move too.
constexpr int kStatusRow = 5;
constexpr int kMaxStatusRows = 5;
constexpr int kFirstChoiceRow = 11;
constexpr int kHallRow = 17;
constexpr int kFolderRow = 22;

struct Choice {
  MenuChoice choice;
  std::string_view label;
};
constexpr std::array<Choice, 6> kChoices = {{
    {MenuChoice::Continue, "(C) CONTINUE           ENTER"},
    {MenuChoice::Load, "(L) LOAD THE SAVED GAME"},
    {MenuChoice::NewCharacter, "(N) NEW CHARACTER"},
    {MenuChoice::HowToPlay, "(H) HOW TO PLAY        ?"},
    {MenuChoice::HallOfFame, "(F) HALL OF FAME"},
    {MenuChoice::Quit, "(Q) QUIT               ESC"},
}};

// Both the drawing and the key loop ask here, so a choice that is not on the screen cannot be
// taken by its key either. Choices other than Continue and Load depend on nothing in the view.
bool offered(const MenuView& view, MenuChoice choice) {
  if (choice == MenuChoice::Continue) return view.canContinue;
  if (choice == MenuChoice::Load) return view.canLoad;
  return true;
}

void drawMenu(console::Console& console, const MenuView& view) {
  screens::drawPage(console, "VORNAL KEEPER");
  // The view is const and belongs to the caller, so the cut is made on a copy.
  std::vector<screens::Line> status = view.status;
  if (status.size() > kMaxStatusRows) status.resize(kMaxStatusRows);
  screens::showLines(console, kStatusRow, status);
  int row = kFirstChoiceRow;
  for (const Choice& choice : kChoices) {
    // The row advances only for a choice that is drawn, so the list has no gaps: with neither
    // Continue nor Load offered, NEW CHARACTER stands at row 11 and QUIT at 14.
    if (offered(view, choice.choice)) screens::writeAt(console, row++, screens::kTextColumn, kLightCyan, choice.label);
  }
  // The first line is the table's header, so a size of 1 means a hall without entries, and the
  // heading is left out with it.
  if (view.best.size() > 1) {
    screens::writeAt(console, kHallRow, screens::kTextColumn, kYellow, "THE BEST OF THE HALL OF FAME:");
    row = kHallRow + 1;
    for (const std::string& line : view.best) {
      // The header takes row 18 and the entries 19 to 21, so at most three entries are shown; a
      // fourth would run into the folder's row.
      if (row == kFolderRow) break;
      screens::writeAt(console, row, screens::kTextColumn, row == kHallRow + 1 ? kLightGrey : kBrightWhite, line);
      ++row;
    }
  }
  std::string folder = "GAME FOLDER: " + screens::printable(view.folder);
  // A long path loses its end. The length is tested first because resize would pad a shorter text
  // with null characters.
  if (folder.size() > static_cast<std::size_t>(screens::kTextWidth)) folder.resize(screens::kTextWidth);
  screens::writeAt(console, kFolderRow, screens::kTextColumn, kLightGrey, folder);
}

// Maps a key to a choice without regard to whether it is offered; chooseFromMenu checks that.
// Letters count in either case, and a key that names no choice gives nothing.
std::optional<MenuChoice> choiceForKey(char key) {
  if (key == console::kEnter) return MenuChoice::Continue;
  if (key == console::kEsc) return MenuChoice::Quit;
  if (key == kHelpKey) return MenuChoice::HowToPlay;
  switch (console::upperCase(key)) {
    case 'C': return MenuChoice::Continue;
    case 'L': return MenuChoice::Load;
    case 'N': return MenuChoice::NewCharacter;
    case 'H': return MenuChoice::HowToPlay;
    case 'F': return MenuChoice::HallOfFame;
    case 'Q': return MenuChoice::Quit;
    default: return std::nullopt;
  }
}

// Y or N after a question drawn by `draw`; ? shows the help and draws it again.
bool answerYesOrNo(console::Console& console, const std::function<void()>& draw) {
  // The question is drawn anew on every pass, which restores it after the help and also after a
  // key that is no answer. Enter is such a key: only Y confirms.
  for (;;) {
    draw();
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (key == console::kEsc || console::upperCase(key) == 'N') return false;
    if (console::upperCase(key) == 'Y') return true;
  }
}

// "WITH 4500 EXPERIENCE AND 12000 GOLD."
std::string experienceAndGold(const game::Character& c) {
  return "WITH " + console::fileForm(c.experience) + " EXPERIENCE AND " + console::fileForm(c.gold) + " GOLD.";
}

}  // namespace

std::string whoIs(const game::Character& c) {
  return screens::printable(c.name) + " THE " + screens::printable(c.className) + ", LEVEL " + console::fileForm(c.level);
}

// The page is drawn once, and keys that choose nothing leave it as it is. The help is returned as
// a choice like the others, not shown here, so the caller shows it and calls again for the menu.
MenuChoice chooseFromMenu(console::Console& console, const MenuView& view) {
  drawMenu(console, view);
  for (;;) {
    const std::optional<MenuChoice> choice = choiceForKey(console.readKey());
    // Enter without a living character maps to Continue, fails this test and is passed over.
    if (choice && offered(view, *choice)) return *choice;
  }
}

// Only asks: neither character nor file is touched here, and the caller acts on true. The red
// lines tell what would be lost.
bool confirmReplacing(console::Console& console, const game::Character& lost, const std::string& replacement) {
  return answerYesOrNo(console, [&] {
    screens::drawPage(console, "REPLACE THE CHARACTER?");
    screens::showLines(console, 6,
                       {{kBrightWhite, replacement + " TAKES THE PLACE OF " + screens::printable(lost.name) + "."},
                        {kLightRed, "LOST: " + whoIs(lost) + ","},
                        {kLightRed, experienceAndGold(lost)},
                        {kLightGrey, "THE HALL OF FAME KEEPS A RECORD OF " + screens::printable(lost.name) + "."}});
    screens::writeAt(console, 13, screens::kTextColumn, kYellow, "REPLACE " + screens::printable(lost.name) + "? (Y/N)");
    screens::writeAt(console, 21, screens::kTextColumn, kLightGrey, "Y: REPLACE.  N OR ESC: BACK.  ?: HOW TO PLAY.");
  });
}

// Here the red lines are the character as it is now, which loading gives up, and the white ones
// the state it returns to. As above, nothing is loaded here.
bool confirmGoingBack(console::Console& console, const game::Character& now, const game::Character& saved) {
  const std::string name = screens::printable(now.name);
  // The lambda may capture by reference because answerYesOrNo finishes all its drawing before it
  // returns, while the name and both characters still live.
  return answerYesOrNo(console, [&] {
    screens::drawPage(console, "GO BACK TO THE SAVED GAME?");
    screens::showLines(console, 6,
                       {{kBrightWhite, name + " GOES ON FROM THE SAVED GAME:"},
                        {kBrightWhite, "AS SAVED: " + whoIs(saved) + ","},
                        {kBrightWhite, experienceAndGold(saved)},
                        {kLightRed, "NOW: " + whoIs(now) + ","},
                        {kLightRed, experienceAndGold(now)},
                        {kLightGrey, "THE SAME CHARACTER GOES ON: THE HALL OF FAME RECORDS NOTHING."}});
    screens::writeAt(console, 13, screens::kTextColumn, kYellow, "LOAD THE SAVED GAME OF " + name + "? (Y/N)");
    screens::writeAt(console, 21, screens::kTextColumn, kLightGrey, "Y: LOAD.  N OR ESC: BACK.  ?: HOW TO PLAY.");
  });
}

}  // namespace zuvav
