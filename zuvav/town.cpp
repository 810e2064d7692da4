// The town screen and its rules.
#include "town.h"

#include <array>
#include <string>

#include "console/files.h"
#include "console/game_number.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {

float experienceToTrain(float level) {
  return console::gameNumber(kTrainingExperienceFactor * static_cast<double>(level) * static_cast<double>(level));
}

bool canTrain(const game::Character& c) { return c.experience >= experienceToTrain(c.level); }

void train(game::Character& c) {
  c.level = console::gameNumber(static_cast<double>(c.level) + 1);
  if (const game::CharacterClass* characterClass = game::findClass(c.classCode)) {
    const game::LevelGains& gains = characterClass->perLevel;
    c.maxHp = console::gameNumber(static_cast<double>(c.maxHp) + gains.hp);
    c.hp = console::gameNumber(static_cast<double>(c.hp) + gains.hp);
    c.maxSp = console::gameNumber(static_cast<double>(c.maxSp) + gains.sp);
    c.sp = console::gameNumber(static_cast<double>(c.sp) + gains.sp);
  }
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
}

void rest(game::Character& c) {
  c.hp = c.maxHp;
  c.sp = c.maxSp;
}

namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using console::color::kYellow;

constexpr int kLeft = screens::kTextColumn;
constexpr int kRight = 42;
constexpr int kMessageRow = 19;
constexpr int kMessageRows = 3;

struct TownChoice {
  char key;
  std::string_view label;
};
constexpr std::array<TownChoice, 6> kChoices = {{
    {'R', "(R) REST         HP AND SP BACK TO THEIR MAXIMUM"},
    {'T', "(T) TRAIN        ONE LEVEL UP WHEN THE EXPERIENCE ALLOWS"},
    {'S', "(S) SHOP         WEAPONS FOR GOLD"},
    {'H', "(H) HOW TO PLAY  THE KEYS, THE SPELLS, THE RULES (ALSO ?)"},
    {'L', "(L) LEAVE TOWN   BACK TO THE FIGHTS"},
    {'Q', "(Q) QUIT GAME    THE CHARACTER WAITS HERE FOR THE NEXT START"},
}};
constexpr int kFirstChoiceRow = 12;

void writeLabelled(console::Console& console, int row, int column, int labelColor, std::string_view label, float value) {
  screens::writeAt(console, row, column, labelColor, label);
  console.setColor(kBrightWhite);
  console.writeNumber(value);
}

void writePoints(console::Console& console, int row, int column, std::string_view label, float value, float maximum,
                 std::string_view separator) {
  screens::writeAt(console, row, column, kBrightWhite, label);
  console.writeNumber(value);
  console.writeText(separator);
  console.writeNumber(maximum);
}

void drawTown(console::Console& console, const game::Character& c, std::string_view separator, const std::string& message) {
  screens::drawPage(console, "THE TOWN");
  screens::writeAt(console, 5, kLeft, kLightRed, "NAME:  ");
  screens::writeAt(console, 5, kLeft + 7, kBrightWhite, screens::printable(c.name));
  screens::writeAt(console, 5, kRight, kLightRed, "CLASS: ");
  screens::writeAt(console, 5, kRight + 7, kBrightWhite, screens::printable(c.className));
  writeLabelled(console, 6, kLeft, kLightRed, "LEVEL:", c.level);
  writeLabelled(console, 6, kRight, kLightCyan, "EXPERIENCE:", c.experience);
  writeLabelled(console, 7, kLeft, kYellow, "GOLD:", c.gold);
  writeLabelled(console, 7, kRight, kBrightWhite, "MAX. ATTACK =", c.maxAttack);
  writePoints(console, 8, kLeft, "HP  ", c.hp, c.maxHp, separator);
  writePoints(console, 8, kRight, "SP  ", c.sp, c.maxSp, separator);
  screens::writeAt(console, 10, kLeft, kLightGrey,
                   "TRAINING TO LEVEL" + console::screenForm(c.level + 1) + "NEEDS" +
                       console::screenForm(experienceToTrain(c.level)) + "EXPERIENCE.");
  int choiceRow = kFirstChoiceRow;
  for (const TownChoice& choice : kChoices) screens::writeAt(console, choiceRow++, kLeft, kLightCyan, choice.label);
  screens::showMessage(console, kMessageRow, kMessageRows, kLightRed, message);
}

std::string notYetMessage(const game::Character& c) {
  return "YOU NEED" + console::screenForm(experienceToTrain(c.level)) + "EXPERIENCE TO TRAIN.";
}

// Writes the changed character; on success it counts. Returns what the town says.
std::string changeTo(game::Character& c, const game::Character& changed, const KeepCharacter& keep,
                     const std::string& done) {
  try {
    keep(changed);
  } catch (const console::FatalError& error) {
    return "THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:\n" + std::string(error.what());
  }
  c = changed;
  return done;
}

}  // namespace

TownExit visitTown(console::Console& console, game::Character& c, std::string_view separator,
                   const KeepCharacter& keep, std::string welcome) {
  std::string message = std::move(welcome);
  for (;;) {
    drawTown(console, c, separator, message);
    const char key = console.readKey();
    if (key == console::kEsc) return TownExit::Quit;
    if (showsHelpOn(console, key)) continue;
    game::Character changed = c;
    switch (console::upperCase(key)) {
      case 'R':
        rest(changed);
        message = changeTo(c, changed, keep, "YOU REST. HP AND SP ARE FULL AGAIN.");
        break;
      case 'T':
        if (!canTrain(c)) {
          message = notYetMessage(c);
          break;
        }
        train(changed);
        message = changeTo(c, changed, keep, "YOU ARE NOW LEVEL " + console::fileForm(changed.level) + "!");
        break;
      case 'S': message = visitShop(console, c, keep).value_or(""); break;
      case 'H': showHowToPlay(console); break;
      case 'L': return TownExit::Leave;
      case 'Q': return TownExit::Quit;
      default: break;
    }
  }
}

}  // namespace zuvav
