// Character creation: a new character of a class, and the two screens.
#include "character_creation.h"

#include <string>
#include <vector>

#include "console/number_text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "game/spell_book.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {

// Builds a level-1 character from a class's table entry and runs the two keyboard screens that
// supply its name and class. Each screen draws its page, then loops on readKey; showsHelpOn sees
// the key first, and when it takes it, the page is drawn again and the key goes no further. The
// figures on the class screen are read from characters that newCharacter builds, so the player
// sees the values a new character of that class starts with.
std::string classDescription(const game::CharacterClass& characterClass) {
  std::string text = "STRIKES BY STRENGTH AND " + std::string(game::attackPartnerName(characterClass.attackPartner));
  if (characterClass.spellBook == game::SpellBook::None) return text + "; CASTS NO SPELLS.";
  return text + "; CASTS " + std::to_string(game::spellOffers(characterClass.spellBook).size()) + " SPELLS.";
}

game::Character newCharacter(std::string_view name, const game::CharacterClass& characterClass) {
  const game::StartingValues& start = characterClass.start;
  game::Character c;
  c.name = std::string(name);
  c.className = std::string(characterClass.name);
  c.level = 1;
  c.experience = 0;
  c.gold = 0;
  c.hp = start.maxHp;
  c.maxHp = start.maxHp;
  c.sp = start.maxSp;
  c.maxSp = start.maxSp;
  c.strength = start.strength;
  c.intelligence = start.intelligence;
  c.agility = start.agility;
  c.luck = start.luck;
  c.weaponName = std::string(start.weaponName);
  c.weaponAttack = start.weaponAttack;
  c.classCode = std::string(characterClass.code);
  // The rule is handed the whole character, so this call stands last, after the attributes, the
  // weapon and the class code are set.
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
  return c;
}

// --- The name screen ---

namespace {

constexpr int kNameRow = 8;
constexpr int kNameColumn = 12;
constexpr int kRuleRow = 10;
constexpr int kProblemRow = 14;

bool isEnter(char key) { return key == console::kEnter || key == '\n'; }
// Terminals send 8 or 127 for the backspace key, so both count.
bool isBackspace(char key) { return key == 8 || key == 127; }
bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The name rule's screen lines. The signs come from the rule itself, so the
// screen lists exactly what can be typed, and what cannot.
std::vector<std::string> ruleLines() {
  std::string signs;
  std::string refused;
  // From '!' (33) to '~' (126) is all of printable ASCII but the blank, which the first rule line
  // names in words.
  for (char c = '!'; c <= '~'; ++c) {
    if (isLetterOrDigit(c)) continue;
    if (game::isNameCharacter(c)) {
      signs += std::string(signs.empty() ? "" : " ") + c;
    } else {
      refused += std::string(refused.empty() ? "" : " OR ") + c;
    }
  }
  return {"UP TO " + std::to_string(game::kMaxNameLength) + " CHARACTERS: LETTERS A-Z AND a-z, DIGITS 0-9, BLANKS AND",
          "SIGNS: " + signs,
          "NOT " + refused + " (? OPENS HOW TO PLAY). BLANKS AT ITS ENDS ARE DROPPED.",
          "ENTER ACCEPTS, BACKSPACE DELETES, ESC GOES BACK, ? HOW TO PLAY."};
}

void drawNamePage(console::Console& console) {
  screens::drawPage(console, "NEW CHARACTER");
  screens::writeAt(console, 6, screens::kTextColumn, console::color::kLightCyan, "WHAT IS YOUR CHARACTER'S NAME?");
  screens::writeAt(console, kNameRow, screens::kTextColumn, console::color::kLightRed, "NAME:");
  // The four rule lines fill rows 10 to 13, which leaves row 14, kProblemRow, free for messages.
  int row = kRuleRow;
  for (const std::string& line : ruleLines()) {
    screens::writeAt(console, row++, screens::kTextColumn, console::color::kLightGrey, line);
  }
}

// A printable key the name cannot hold is answered, so that it does not
// look lost.
bool isRefusedSign(char key) { return key > ' ' && key < 0x7F && !game::isNameCharacter(key); }

void showName(console::Console& console, const std::string& name) {
  std::string field = name + "_";
  // Padding to the full width wipes what a longer name left: after a backspace, "AB_" becomes "A_"
  // and a blank. The extra place is for the underscore, so a name of full length is not cut.
  field.resize(game::kMaxNameLength + 1, ' ');
  screens::writeAt(console, kNameRow, kNameColumn, console::color::kBrightWhite, field);
}

// A character the name can take next: no blank in front, nothing past the limit.
bool fits(const std::string& name, char key) {
  return game::isNameCharacter(key) && name.size() < game::kMaxNameLength && !(name.empty() && key == ' ');
}

}  // namespace

std::optional<std::string> enterName(console::Console& console) {
  drawNamePage(console);
  std::string name;
  for (;;) {
    showName(console, name);
    const char key = console.readKey();
    // The typed name outlives a visit to the help, since only the page is drawn again; showName
    // puts the field back on the next pass.
    if (showsHelpOn(console, key)) {
      drawNamePage(console);
      continue;
    }
    // Cleared on each key that gets here, so a message stays just until the next one.
    screens::blankRow(console, kProblemRow);
    if (key == console::kEsc) return std::nullopt;
    if (isEnter(key)) {
      // When acceptedName gives nothing back, the loop goes on with the name as typed.
      if (auto accepted = game::acceptedName(name)) return accepted;
      screens::writeAt(console, kProblemRow, screens::kTextColumn, console::color::kLightRed, "THE NAME CANNOT BE EMPTY.");
    } else if (isBackspace(key)) {
      // pop_back on an empty string is undefined, hence the test.
      if (!name.empty()) name.pop_back();
    } else if (fits(name, key)) {
      // A letter typed at the length limit, or a blank in front, fails here and in isRefusedSign
      // too, so it is ignored without a message.
      name += key;
    } else if (isRefusedSign(key)) {
      screens::writeAt(console, kProblemRow, screens::kTextColumn, console::color::kLightRed,
                       std::string("A NAME CANNOT HOLD ") + key + ".");
    }
  }
}

// --- The class screen ---

namespace {

// Class n starts at row 7 + 3 * (n - 1): the fourth at 16, its description at 17. A sixth would
// start at 22, below the prompt on row 21.
constexpr int kFirstClassRow = 7;
constexpr int kRowsPerClass = 3;

// The figures of a class, each in its own column.
struct Figure {
  int column;
  std::string_view label;
  // A pointer to member lets one loop read a different field for each column; it can only name
  // float fields.
  float game::Character::*value;
};
// HP and SP have 11 columns each, 3 of them for the label, so a number of up to 7 characters still
// leaves a gap.
constexpr std::array<Figure, 3> kFigures = {{
    {26, "HP ", &game::Character::maxHp},
    {37, "SP ", &game::Character::maxSp},
    {48, "MAX. ATTACK ", &game::Character::maxAttack},
}};

void writeFigures(console::Console& console, int row, const game::CharacterClass& characterClass) {
  // The name is left empty because only the figures are read.
  const game::Character c = newCharacter("", characterClass);
  for (const Figure& figure : kFigures) {
    screens::writeAt(console, row, figure.column, console::color::kBrightWhite,
                     std::string(figure.label) + console::fileForm(c.*figure.value));
  }
}

void drawClassPage(console::Console& console, std::string_view name) {
  screens::drawPage(console, "NEW CHARACTER");
  screens::writeAt(console, 5, screens::kTextColumn, console::color::kBrightWhite,
                   "CHOOSE A CLASS FOR " + screens::printable(name) + ":");
  int row = kFirstClassRow;
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    screens::writeAt(console, row, screens::kTextColumn, console::color::kLightCyan,
                     "(" + std::string(characterClass.code) + ") " + std::string(characterClass.name));
    writeFigures(console, row, characterClass);
    screens::writeAt(console, row + 1, screens::kTextColumn + 4, console::color::kLightGrey,
                     classDescription(characterClass));
    row += kRowsPerClass;
  }
  screens::writeAt(console, 21, screens::kTextColumn, console::color::kLightGrey,
                   "PRESS 1 TO 4, OR ESC TO GO BACK. ? HOW TO PLAY.");
}

}  // namespace

const game::CharacterClass* chooseClass(console::Console& console, std::string_view name) {
  drawClassPage(console, name);
  for (;;) {
    const char key = console.readKey();
    if (showsHelpOn(console, key)) {
      drawClassPage(console, name);
      continue;
    }
    if (key == console::kEsc) return nullptr;
    // The view covers just the one typed character, so only a one-character code can match. A key
    // that findClass does not know is passed over silently and the next one is read.
    if (const game::CharacterClass* chosen = game::findClass(std::string_view(&key, 1))) return chosen;
  }
}

}  // namespace zuvav
