// The town screen, its choices, and the question before retiring in glory.
#include "town.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/game_number.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/ranks.h"
#include "hall_of_fame.h"
#include "how_to_play.h"
#include "screens.h"
#include "start_menu.h"

namespace zuvav {
namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using console::color::kYellow;

// Runs the town as a loop: it draws the whole page from the character, reads a key, looks it up
// among the choices, and shows the text which that choice returns as the message of the next
// drawing. One table decides both what is listed and which keys work, so the two agree. Resting,
// buying spell points and training work on a copy of the character, which is written first and
// replaces the one in play only if the write succeeds. The questions before buying a part of the
// spell points and before retiring run loops of their own inside this one.
constexpr int kLeft = screens::kTextColumn;
constexpr int kRight = 42;
constexpr int kTrainingRow = 10;
constexpr int kRankRow = 11;
// With all nine choices offered the list fills rows 12 to 20, right up to the message on row 21;
// one more would run into it.
constexpr int kFirstChoiceRow = 12;
constexpr int kMessageRow = 21;
constexpr int kMessageRows = 2;

// Text without the blanks that the console's writeNumber puts around a number, so that it can
// stand inside a sentence.
std::string number(float x) { return console::fileForm(x); }

std::string rankName(const game::Character& c) { return std::string(game::rankOf(c.level).name); }

// Holds for levels past the start of the last rank as well, as rankOf goes by the level.
bool atLastRank(const game::Character& c) { return game::isLastRank(game::rankOf(c.level)); }

// Goes by the maximum, so a character that has spent its points is still offered more.
bool hasSpellPoints(const game::Character& c) { return c.maxSp > 0; }

// Lets a choice without a condition fill the same place in the table as the conditional ones.
bool always(const game::Character&) { return true; }

std::string restText(const game::Character&) { return "HP BACK TO THEIR MAXIMUM, FOR NOTHING"; }

std::string pointPrice(const game::Character& c) { return number(static_cast<float>(spellPointPrice(c))); }

// SP can be below zero, and that debt counts as missing: with -500 of 4000 it is 4500. The
// difference is taken in double and turned into a game number once, at the end.
float missingSpellPoints(const game::Character& c) {
  return console::gameNumber(static_cast<double>(c.maxSp) - static_cast<double>(c.sp));
}

// Whole digits: the price of many points can pass the seven digits after
// which the game's number text turns to a power of ten ("1E+07").
std::string wholeNumber(float x) { return std::to_string(std::llround(x)); }

// The price of them all where the gold pays for it; else the price of a
// point first, so that the player sees what P buys with the gold it has.
std::string spellPointsText(const game::Character& c) {
  if (c.sp >= c.maxSp) return "YOUR SP ARE FULL";
  const std::string all = wholeNumber(spellPointsRefillPrice(c));
  if (c.gold >= spellPointsRefillPrice(c)) return "SP BACK TO THEIR MAXIMUM FOR " + all + " GOLD";
  return pointPrice(c) + " GOLD A POINT; ALL " + number(missingSpellPoints(c)) + " FOR " + all + " GOLD";
}

// Names the level reached but the price of the level trained from: at level 1, "LEVEL 2 FOR 2500
// GOLD".
std::string trainText(const game::Character& c) {
  return "LEVEL " + number(c.level + 1) + " FOR " + number(trainingPrice(c.level)) + " GOLD";
}

std::string strengthText(const game::Character& c) {
  return "+1 FOR " + number(strengthPrice(c)) + " GOLD, A STRONGER BLOW FOR GOOD";
}

std::string shopText(const game::Character&) { return "WEAPONS FOR GOLD"; }
std::string helpText(const game::Character&) { return "THE KEYS, THE SPELLS, THE RULES (ALSO ?)"; }
std::string leaveText(const game::Character&) { return "BACK TO THE FIGHTS"; }
std::string quitText(const game::Character&) { return "THE CHARACTER WAITS HERE FOR THE NEXT START"; }
std::string retireText(const game::Character& c) { return "IN GLORY, AS " + rankName(c) + ": INTO THE HALL OF FAME"; }

// A choice of the town: its key, its label, what it offers the character
// now, and whether the character is offered it at all.
struct TownChoice {
  // A capital letter, since choiceFor raises the pressed key before it compares.
  char key;
  std::string_view label;
  // Called at each drawing, so prices follow the character after every change.
  std::string (*describe)(const game::Character&);
  bool (*offered)(const game::Character&);
};
// The order here is the order on the screen. A choice that is not offered leaves no gap, so those
// below it move up; retiring stands last and moves nothing when it appears. A new key also needs
// its case in visitTown, or choosing it does nothing.
constexpr std::array<TownChoice, 9> kChoices = {{
    {'R', "(R) REST", restText, always},
    {'P', "(P) SPELL POINTS", spellPointsText, hasSpellPoints},
    {'T', "(T) TRAIN", trainText, always},
    {'A', "(A) STRENGTH", strengthText, always},
    {'S', "(S) SHOP", shopText, always},
    {'H', "(H) HOW TO PLAY", helpText, always},
    {'L', "(L) LEAVE TOWN", leaveText, always},
    {'Q', "(Q) QUIT GAME", quitText, always},
    {'G', "(G) RETIRE", retireText, atLastRank},
}};
// The longest label, "(P) SPELL POINTS", has 16 characters, which leaves two blanks before its
// description.
constexpr std::size_t kDescriptionColumn = 18;

// Null both for an unknown key and for a choice this character is not offered, so what the list
// leaves out cannot be chosen by its key either.
const TownChoice* choiceFor(const game::Character& c, char key) {
  for (const TownChoice& choice : kChoices) {
    if (choice.key == console::upperCase(key) && choice.offered(c)) return &choice;
  }
  return nullptr;
}

// The value starts right behind the label, so the label must bring its own blanks; "RANK:  " has
// two to line up with "CLASS: ".
void writeLabelled(console::Console& console, int row, int column, int labelColor, std::string_view label,
                   std::string_view value) {
  screens::writeAt(console, row, column, labelColor, label);
  screens::writeAt(console, row, column + static_cast<int>(label.size()), kBrightWhite, value);
}

void writePoints(console::Console& console, int row, int column, std::string_view label, float value, float maximum,
                 std::string_view separator) {
  screens::writeAt(console, row, column, kBrightWhite, label);
  // The numbers and the separator carry on from where the label ended.
  console.writeNumber(value);
  console.writeText(separator);
  console.writeNumber(maximum);
}

// "YOU CAN TRAIN NOW: LEVEL 3 FOR 10000 GOLD.", or what the training still needs.
std::string trainingNotice(const game::Character& c) {
  const std::string level = number(c.level + 1);
  const std::string price = number(trainingPrice(c.level));
  // The order matters: canTrain asks for experience and gold together, so when it fails with
  // enough experience, only the gold is short.
  if (canTrain(c)) return "YOU CAN TRAIN NOW: LEVEL " + level + " FOR " + price + " GOLD.";
  if (hasExperienceToTrain(c)) return "YOU HAVE THE EXPERIENCE FOR LEVEL " + level + "; IT COSTS " + price + " GOLD.";
  return "TRAINING TO LEVEL " + level + " NEEDS " + number(experienceToTrain(c.level)) + " EXPERIENCE AND " + price +
         " GOLD.";
}

// The next rank and, from the first, where the game ends, so that a new
// player knows the goal: "LEVEL 6 BRINGS THE RANK OF VETERAN. THE LAST,
// KEEPER, AT LEVEL 20.", or what the last rank allows.
std::string rankNotice(const game::Character& c) {
  // Null at the last rank, which must be handled before next is used below.
  const game::Rank* next = game::nextRank(game::rankOf(c.level));
  if (next == nullptr) return "YOU HOLD THE LAST RANK: G RETIRES YOU IN GLORY.";
  const std::string level = "LEVEL " + number(next->fromLevel);
  const std::string name(next->name);
  // When the next rank is also the last, the longer form would name the same rank twice.
  if (game::isLastRank(*next)) return level + " BRINGS THE LAST RANK, " + name + ": YOU MAY THEN RETIRE IN GLORY.";
  const game::Rank& last = game::lastRank();
  return level + " BRINGS THE RANK OF " + name + ". THE LAST, " + std::string(last.name) + ", AT LEVEL " +
         number(last.fromLevel) + ".";
}

void drawTown(console::Console& console, const game::Character& c, std::string_view separator, const std::string& message) {
  screens::drawPage(console, "THE TOWN");
  writeLabelled(console, 5, kLeft, kLightRed, "NAME:  ", screens::printable(c.name));
  writeLabelled(console, 5, kRight, kLightRed, "CLASS: ", screens::printable(c.className));
  writeLabelled(console, 6, kLeft, kLightRed, "LEVEL: ", number(c.level));
  writeLabelled(console, 6, kRight, kLightRed, "RANK:  ", rankName(c));
  writeLabelled(console, 7, kLeft, kLightCyan, "EXPERIENCE: ", number(c.experience));
  // Gold beyond the most a character can hold is lost: the player is told it is time to spend.
  writeLabelled(console, 7, kRight, kYellow, "GOLD: ",
                number(c.gold) + (c.gold >= game::kRewardCap ? " (ALL YOU CAN CARRY)" : ""));
  writePoints(console, 8, kLeft, "HP  ", c.hp, c.maxHp, separator);
  writePoints(console, 8, kRight, "SP  ", c.sp, c.maxSp, separator);
  writeLabelled(console, 9, kLeft, kBrightWhite, "STRENGTH = ", number(c.strength));
  writeLabelled(console, 9, kRight, kBrightWhite, "MAX. ATTACK = ", number(c.maxAttack));
  screens::writeAt(console, kTrainingRow, kLeft, canTrain(c) ? kYellow : kLightGrey, trainingNotice(c));
  screens::writeAt(console, kRankRow, kLeft, atLastRank(c) ? kYellow : kLightGrey, rankNotice(c));
  int row = kFirstChoiceRow;
  // row moves on for offered choices only, so the list has no gaps.
  for (const TownChoice& choice : kChoices) {
    if (!choice.offered(c)) continue;
    screens::writeAt(console, row++, kLeft, kLightCyan,
                     screens::leftAligned(std::string(choice.label), kDescriptionColumn) + choice.describe(c));
  }
  screens::showMessage(console, kMessageRow, kMessageRows, kLightRed, message);
}

// Writes the changed character; on success it counts. Returns what the town says.
std::string changeTo(game::Character& c, const game::Character& changed, const KeepCharacter& keep,
                     const std::string& done) {
  try {
    // The new character is handed over while c still has its old values. If this throws, c has not
    // been touched and there is nothing to undo.
    keep(changed);
  } catch (const console::FatalError& error) {
    // The line break puts the reason on the second message row.
    return "THE CHARACTER COULD NOT BE WRITTEN, NOTHING CHANGED:\n" + std::string(error.what());
  }
  c = changed;
  return done;
}

std::string restIn(game::Character& c, const KeepCharacter& keep) {
  // The change is made on a copy because the write may still fail.
  game::Character rested = c;
  rest(rested);
  return changeTo(c, rested, keep, "YOU REST. YOUR HP ARE FULL AGAIN.");
}

// Y or N (Esc) to a question shown in the town's message rows; ? shows the
// help and asks again.
bool answerInTown(console::Console& console, const game::Character& c, std::string_view separator,
                  const std::string& question) {
  for (;;) {
    // Drawn again on each turn, since the help covers the page. The message is left empty because
    // the question goes on the same rows, in yellow.
    drawTown(console, c, separator, "");
    screens::showMessage(console, kMessageRow, kMessageRows, kYellow, question);
    const char key = console.readKey();
    // Must come before the checks for an answer: a key that showed the help is used up and the
    // question starts over.
    if (showsHelpOn(console, key)) continue;
    if (key == console::kEsc || console::upperCase(key) == 'N') return false;
    // Other keys fall through and the question is put again.
    if (console::upperCase(key) == 'Y') return true;
  }
}

// Points that do not fill the SP take all the gold, which the next training
// may need: that is asked first.
std::string buySpellPoints(console::Console& console, game::Character& c, std::string_view separator,
                           const KeepCharacter& keep) {
  if (c.sp >= c.maxSp) return "YOUR SP ARE FULL.";
  // Works out the purchase on a copy: 5003 gold at 5 a point gives 1000 points and leaves 3 gold.
  // c is needed unchanged below, to tell what was bought and paid.
  const game::Character bought = withSpellPointsBought(c);
  // No points gained although some are missing: the gold does not pay for even one. The price is
  // rounded up so that the sum named is enough.
  if (bought.sp == c.sp) {
    return "YOU NEED " + console::fileForm(console::gameNumber(std::ceil(spellPointPrice(c)))) +
           " GOLD FOR A SPELL POINT.";
  }
  // What is paid is the difference between the two purses, 5003 - 3 = 5000, so the message names
  // what is really taken. The subtraction is done in double before it becomes a game number again.
  const std::string paid = number(console::gameNumber(static_cast<double>(c.gold) - bought.gold));
  if (bought.sp < bought.maxSp) {
    const std::string points = number(console::gameNumber(static_cast<double>(bought.sp) - c.sp));
    // Up to here nothing has been written or changed, so a no needs no undoing.
    if (!answerInTown(console, c, separator,
                      "YOUR GOLD PAYS FOR " + points + " OF THE " + number(missingSpellPoints(c)) +
                          " SP MISSING, FOR " + paid + " GOLD.\nBUY THEM? (Y/N)")) {
      return "NO SP BOUGHT.";
    }
    return changeTo(c, bought, keep,
                    "YOU BUY " + number(console::gameNumber(static_cast<double>(bought.sp) - c.sp)) + " SP FOR " +
                        paid + " GOLD, ALL THAT YOUR GOLD PAYS FOR.");
  }
  return changeTo(c, bought, keep, "YOUR SP ARE FULL AGAIN, FOR " + paid + " GOLD.");
}

std::string trainIn(game::Character& c, const KeepCharacter& keep) {
  // Experience is asked about first: a character short of both is told of the experience. Past
  // this line a failing canTrain means too little gold.
  if (!hasExperienceToTrain(c)) return "YOU NEED " + number(experienceToTrain(c.level)) + " EXPERIENCE TO TRAIN.";
  if (!canTrain(c)) return "YOU NEED " + number(trainingPrice(c.level)) + " GOLD TO TRAIN.";
  game::Character trainedOne = c;
  train(trainedOne);
  std::string said = "YOU ARE NOW LEVEL " + number(trainedOne.level) + "!";
  // Compares the addresses of the two ranks: the same rank is the same object. Going from level 1
  // to 2 stays within a rank and adds nothing; from 2 to 3 adds "YOUR RANK IS NOW ADEPT."
  if (&game::rankOf(trainedOne.level) != &game::rankOf(c.level)) {
    said += "\nYOUR RANK IS NOW " + rankName(trainedOne) + (atLastRank(trainedOne) ? ": YOU MAY RETIRE IN GLORY." : ".");
  }
  // The message was made from the copy, but changeTo returns it only after a successful write.
  return changeTo(c, trainedOne, keep, said);
}

std::string trainStrength(game::Character& c, const KeepCharacter& keep) {
  // The price depends on the strength already trained, so it is worked out anew for each point.
  if (!canTrainStrength(c)) return "YOU NEED " + number(strengthPrice(c)) + " GOLD FOR A POINT OF STRENGTH.";
  const game::Character stronger = withStrengthTrained(c);
  return changeTo(c, stronger, keep,
                  "YOUR STRENGTH IS NOW " + number(stronger.strength) + ". MAX. ATTACK NOW " +
                      number(stronger.maxAttack) + ".");
}

// Each sentence wrapped to the frame, so that a long name stays inside it.
void drawRetirement(console::Console& console, const game::Character& c) {
  const std::string name = screens::printable(c.name);
  screens::drawPage(console, "RETIRE IN GLORY?");
  std::vector<screens::Line> lines;
  // Adds a sentence as one or more lines of the same colour.
  const auto say = [&](int color, const std::string& text) {
    for (std::string& part : screens::wrap(text, screens::kTextWidth)) lines.push_back({color, std::move(part)});
  };
  say(kBrightWhite, whoIs(c) + ", HOLDS THE LAST RANK: " + rankName(c) + ".");
  say(kBrightWhite, name + " LEAVES THE GAME AS A VICTOR AND ENTERS THE HALL OF FAME, " + gloriousFate(c) + ".");
  say(kLightGrey, "ANY SAVED GAME OF " + name + " GOES WITH IT; THE GAME GOES ON WITH A NEW CHARACTER.");
  // Lines start at row 6 and the question has its fixed place on row 13, so more than seven lines
  // would run into it. A name of 20 letters takes six.
  screens::showLines(console, 6, lines);
  screens::writeAt(console, 13, kLeft, kYellow, "RETIRE " + name + " IN GLORY? (Y/N)");
  screens::writeAt(console, 21, kLeft, kLightGrey, "Y: RETIRE.  N OR ESC: BACK TO THE TOWN.  ?: HOW TO PLAY.");
}

// Y retires, N or Esc goes back; ? shows the help and asks again.
bool confirmRetirement(console::Console& console, const game::Character& c) {
  for (;;) {
    // Drawn anew each time round, as the help may have covered it.
    drawRetirement(console, c);
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (key == console::kEsc || console::upperCase(key) == 'N') return false;
    if (console::upperCase(key) == 'Y') return true;
  }
}

}  // namespace

// Changes c in place and returns on L, Q, Esc or a confirmed G. There is no write on the way out:
// a change made by the town's own choices was written when it was made. Retiring is only reported
// to the caller, with c left as it is.
TownExit visitTown(console::Console& console, game::Character& c, std::string_view separator,
                   const KeepCharacter& keep, std::string welcome) {
  std::string message = std::move(welcome);
  for (;;) {
    drawTown(console, c, separator, message);
    const char key = console.readKey();
    // Esc has no entry in the table, so it is handled before the lookup.
    if (key == console::kEsc) return TownExit::Quit;
    // message is kept, so the town says the same again after the help, and likewise after a key
    // that finds no choice.
    if (showsHelpOn(console, key)) continue;
    const TownChoice* choice = choiceFor(c, key);
    if (choice == nullptr) continue;
    switch (choice->key) {
      case 'R': message = restIn(c, keep); break;
      case 'P': message = buySpellPoints(console, c, separator, keep); break;
      case 'T': message = trainIn(c, keep); break;
      case 'A': message = trainStrength(c, keep); break;
      // The shop may return no text; the message is then cleared, so that an old one does not seem
      // to speak of the shop.
      case 'S': message = visitShop(console, c, keep).value_or(""); break;
      case 'H': showHowToPlay(console); break;
      case 'L': return TownExit::Leave;
      case 'Q': return TownExit::Quit;
      case 'G':
        if (confirmRetirement(console, c)) return TownExit::RetireInGlory;
        // Clears what was said before the question, which no longer fits after a no.
        message = "";
        break;
      default: break;
    }
  }
}

}  // namespace zuvav
