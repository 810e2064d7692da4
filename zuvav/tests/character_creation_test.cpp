// Character creation: the name rules, the two screens, and the starting
// values of the classes against the game's rules.
#include <gtest/gtest.h>

#include "combat/handoff_files.h"
#include "combat/victory.h"
#include "console/console.h"
#include "console/headless.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "framed_row.h"

namespace {

using testing_support::dump;
using testing_support::trimmedRow;
using zuvav_testing::framed;

TEST(NameRules, AcceptPrintableAsciiUpToTwentyWithoutQuotes) {
  struct Case {
    std::string typed;
    std::optional<std::string> accepted;
  };
  const Case cases[] = {
      {"ARWEN", "ARWEN"},
      {"Arwen of the Vale", "Arwen of the Vale"},
      {"O'BRIEN, JR. #2", "O'BRIEN, JR. #2"},  // a comma is safe inside the quotes of the files
      {"  BOB  ", "BOB"},
      {std::string(20, 'X'), std::string(20, 'X')},
      {" " + std::string(20, 'X') + " ", std::string(20, 'X')},
      {std::string(21, 'X'), std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"SAY \"HI\"", std::nullopt},  // a double quote would end the name's item early
      {"TAB\tBED", std::nullopt},
      {"DEL\x7f", std::nullopt},
      {"CAF\xc3\xa9", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zuvav::acceptedName(c.typed), c.accepted) << '"' << c.typed << '"';
  }
}

struct Screen {
  std::optional<std::string> enter(std::string_view pressed) {
    keys.pushKeys(pressed);
    return zuvav::enterName(console);
  }
  console::Headless keys;
  console::Console console{keys};
};

TEST(NameScreen, TypingEditsTheNameWithinTheRules) {
  struct Case {
    const char* what;
    std::string pressed;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"plain", "ARWEN\r", "ARWEN"},
      {"a line feed as Enter", "ARWEN\n", "ARWEN"},
      {"leading blanks are not taken", "  ARWEN\r", "ARWEN"},
      {"backspace and delete", "ARX\bWEM\x7fN\r", "ARWEN"},
      {"backspace on nothing", "\b\bA\r", "A"},
      {"no more than twenty", std::string(25, 'Z') + "\r", std::string(20, 'Z')},
      {"quotes and control keys are not taken", "A\"B\tC\x01\r", "ABC"},
      {"Enter on nothing waits for a name", "\r\rX\r", "X"},
      {"trailing blanks are dropped", "BOB   \r", "BOB"},
      {"Esc goes back", "ARW\x1b", std::nullopt},
  };
  for (const Case& c : cases) {
    Screen s;
    EXPECT_EQ(s.enter(c.pressed), c.name) << c.what;
    EXPECT_EQ(s.keys.keysLeft(), 0u) << c.what;
  }
}

TEST(NameScreen, ShowsTheNameAsTypedAndSaysWhenItIsEmpty) {
  Screen s;
  s.keys.onKeyWait([&](const console::Screen& screen) {
    if (s.keys.keysRead() == 3) {
      EXPECT_EQ(trimmedRow(screen, 8), framed("  NAME: ARW_"));
    }
    if (s.keys.keysRead() == 7) {
      EXPECT_EQ(trimmedRow(screen, 14), framed("  THE NAME CANNOT BE EMPTY."))
          << dump(screen);
    }
  });
  s.enter("ARW\b\b\b\rQ\r");
  EXPECT_EQ(trimmedRow(s.console.screen(), 6), framed("  WHAT IS YOUR CHARACTER'S NAME?"));
  EXPECT_EQ(trimmedRow(s.console.screen(), 14), framed("  "))
      << "the notice goes with the next key";
}

TEST(ClassScreen, ListsTheFourClassesAndTakesADigit) {
  Screen s;
  s.keys.pushKeys("x05\x0d" "3");
  const zuvav::CharacterClass* chosen = zuvav::chooseClass(s.console, "ARWEN");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->code, "3");
  const console::Screen& screen = s.console.screen();
  EXPECT_EQ(trimmedRow(screen, 5), framed("  CHOOSE A CLASS FOR ARWEN:")) << dump(screen);
  int row = 7;
  for (const zuvav::CharacterClass& k : zuvav::kCharacterClasses) {
    const combat::Character c = zuvav::newCharacter("", k);
    const std::string line = trimmedRow(screen, row);
    EXPECT_NE(line.find("(" + std::string(k.code) + ") " + std::string(k.name)), std::string::npos) << line;
    EXPECT_NE(line.find("MAX. ATTACK " + std::to_string(static_cast<int>(c.maxAttack))), std::string::npos) << line;
    row += 3;
  }

  Screen back;
  back.keys.pushKeys("\x1b");
  EXPECT_EQ(zuvav::chooseClass(back.console, "ARWEN"), nullptr);
}

// The starting values against the rules of the game that use them.
TEST(ClassTable, FitsTheRulesOfEachClassCode) {
  struct Expected {
    std::string_view code;
    float maxAttack;  // by the class's own formula at level 1
    bool casts;
  };
  const Expected expected[] = {
      {"1", 45 * 40 * 45 / 40, false},  // strength × agility × weapon / 40
      {"2", 25 * 30 * 35 / 35, true},   // strength × luck × weapon / 35
      {"3", 25 * 45 * 30 / 35, true},   // strength × intelligence × weapon / 35, floored: 964
      {"4", 35 * 45 * 40 / 35, false},  // strength × luck × weapon / 35
  };
  ASSERT_EQ(zuvav::kCharacterClasses.size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    const zuvav::CharacterClass* k = zuvav::findClass(e.code);
    ASSERT_NE(k, nullptr);
    const combat::Character c = zuvav::newCharacter("ARWEN", *k);
    EXPECT_EQ(c.maxAttack, e.maxAttack);
    EXPECT_EQ(c.maxAttack, combat::maxAttackForClass(c, c.weaponAttack));
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.hp, c.maxHp);
    EXPECT_EQ(c.sp, c.maxSp);
    EXPECT_EQ(c.classCode, e.code);
    // The class and weapon fields of the combat panel hold 22 and 19 characters.
    EXPECT_LE(c.className.size(), 22u);
    EXPECT_LE(c.weaponName.size(), 19u);
    if (e.casts) {
      // Enough for more than one of the cheapest attack spell (1000 or 1400 SP).
      EXPECT_GE(c.maxSp, 2 * 1400) << "a caster must be able to cast";
      EXPECT_GT(k->spPerLevel, 0);
    } else {
      EXPECT_EQ(c.maxSp, 0) << "this class casts no spells";
      EXPECT_EQ(k->spPerLevel, 0);
    }
  }
  EXPECT_EQ(zuvav::findClass("5"), nullptr);
  EXPECT_EQ(zuvav::findClass(""), nullptr);
}

TEST(ClassTable, ANewCharacterGoesThroughTheHandOffFileUnchanged) {
  for (const zuvav::CharacterClass& k : zuvav::kCharacterClasses) {
    const combat::Character c = zuvav::newCharacter("O'BRIEN, JR.", k);
    combat::HandOff h;
    h.switches.fill("OFF");
    combat::Character read;
    combat::HandOff readHandOff;
    combat::readCharacterFile(combat::characterFileContent(c, h), read, readHandOff);
    EXPECT_EQ(read, c) << k.name;
  }
}

}  // namespace
