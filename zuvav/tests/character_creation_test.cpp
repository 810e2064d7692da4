// Character creation: the name rules, the two screens, and the starting
// values of the classes against the game's rules.
#include <gtest/gtest.h>

#include <cctype>

#include "console/console.h"
#include "console/headless.h"
#include "framed_row.h"
#include "game/character_name.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "game/spell_book.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"

namespace {

using testing_support::dump;
using testing_support::trimmedRow;
using zuvav_testing::framed;

TEST(NameRules, AcceptPrintableAsciiUpToTwentyWithoutQuotes) {
  struct Case {
    std::string typed;
    std::optional<std::string> accepted;
  };
  // The limit of twenty counts what is left after the blanks at both ends are dropped: 22
  // characters with a blank on each side are accepted as 20, while 21 without blanks are refused.
  // A name of blanks alone is left empty and refused too.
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
      {"WHO?", std::nullopt},        // ? opens the help
      {"TAB\tBED", std::nullopt},
      {"DEL\x7f", std::nullopt},
      {"CAF\xc3\xa9", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::acceptedName(c.typed), c.accepted) << '"' << c.typed << '"';
  }
}

// Plays one run of a screen from prepared keys. The key source is declared before the console
// because members are built in that order and the console is built on it.
struct Screen {
  std::optional<std::string> enter(std::string_view pressed) {
    // All keys are queued before the screen starts, so the queue must hold one that ends it, Enter
    // on a valid name or Esc.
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
  // The editing case in steps: ARX, backspace leaves AR, W E M make ARWEM, delete leaves ARWE, and
  // N completes ARWEN. Both codes delete the last character.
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
      {"? shows the help, Esc comes back to the name as typed", "AR?\x1bWEN\r", "ARWEN"},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so that keys left over by one cannot feed the next.
    Screen s;
    EXPECT_EQ(s.enter(c.pressed), c.name) << c.what;
    // An empty queue shows that the screen read up to the last key and did not return at an
    // earlier one, such as Enter on an empty name.
    EXPECT_EQ(s.keys.keysLeft(), 0u) << c.what;
  }
}

TEST(NameScreen, ShowsTheNameAsTypedAndSaysWhenItIsEmpty) {
  Screen s;
  // The callback sees the screen as it stands while the next key is awaited, and the count of keys
  // read tells which moment that is. These states are gone once enterName returns, so they have to
  // be checked from inside the run.
  s.keys.onKeyWait([&](const console::Screen& screen) {
    if (s.keys.keysRead() == 3) {
      EXPECT_EQ(trimmedRow(screen, 8), framed("  NAME: ARW_"));
    }
    // Seven keys are A, R, W, three backspaces and Enter: the name is empty again and Enter has
    // just been refused.
    if (s.keys.keysRead() == 7) {
      EXPECT_EQ(trimmedRow(screen, 14), framed("  THE NAME CANNOT BE EMPTY."))
          << dump(screen);
    }
  });
  s.enter("ARW\b\b\b\rQ\r");
  // The console keeps its last screen after enterName returns. Q was typed after the notice, so
  // row 14 must be blank again.
  EXPECT_EQ(trimmedRow(s.console.screen(), 6), framed("  WHAT IS YOUR CHARACTER'S NAME?"));
  EXPECT_EQ(trimmedRow(s.console.screen(), 14), framed("  "))
      << "the notice goes with the next key";
}

// The screen says what the rule is: every sign it lists can be typed into a
// name, and every other printable character but letters, digits and the
// blank is named as refused.
TEST(NameScreen, ListsExactlyTheCharactersANameMayHold) {
  Screen s;
  // Esc ends the input at once and leaves the page on the console to be read.
  s.enter("\x1b");
  const console::Screen& screen = s.console.screen();
  EXPECT_EQ(trimmedRow(screen, 10), framed("  UP TO 20 CHARACTERS: LETTERS A-Z AND a-z, DIGITS 0-9, BLANKS AND"));
  EXPECT_EQ(trimmedRow(screen, 11),
            framed("  SIGNS: ! # $ % & ' ( ) * + , - . / : ; < = > @ [ \\ ] ^ _ ` { | } ~"));
  EXPECT_EQ(trimmedRow(screen, 12), framed("  NOT \" OR ? (? OPENS HOW TO PLAY). BLANKS AT ITS ENDS ARE DROPPED."));
  EXPECT_EQ(trimmedRow(screen, 13), framed("  ENTER ACCEPTS, BACKSPACE DELETES, ESC GOES BACK, ? HOW TO PLAY."));

  const std::string listed = screen.text(11, 12, 74);  // from the blank after "SIGNS:"
  // From ! to ~ are the printable ASCII characters without the blank. Leaving out letters and
  // digits, 32 signs remain: the 30 listed, and the double quote and question mark, which are not.
  for (char c = '!'; c <= '~'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(c))) continue;
    // Each sign is looked for together with the blank before it, which is why the slice has to
    // begin at the blank in front of the first sign.
    const bool inList = listed.find(std::string(" ") + c) != std::string::npos;
    // The comparison works both ways: a sign listed but refused fails, and so does one accepted
    // but not listed.
    EXPECT_EQ(inList, game::isNameCharacter(c)) << c;
    if (!inList) continue;
    // Beyond the rule function, each listed sign is typed on a fresh screen and has to come back
    // in the name.
    Screen typed;
    const std::string name = std::string("A") + c + "B";
    EXPECT_EQ(typed.enter(name + "\r"), name) << "a sign the screen lists can be typed";
  }
}

TEST(NameScreen, SaysWhenASignCannotBeInAName) {
  Screen s;
  std::string problem;
  s.keys.onKeyWait([&](const console::Screen& screen) {
    // After A and the quote, the wait for the third key shows the notice. It is copied here
    // because the B that follows clears it.
    if (s.keys.keysRead() == 2) problem = trimmedRow(screen, 14);
  });
  EXPECT_EQ(s.enter("A\"B\r"), "AB");
  EXPECT_EQ(problem, framed("  A NAME CANNOT HOLD \"."));
  EXPECT_EQ(trimmedRow(s.console.screen(), 14), framed("  ")) << "the notice goes with the next key";
}

TEST(ClassScreen, ListsTheFourClassesAndTakesADigit) {
  Screen s;
  // The keys are x, 0, 5, Enter and 3; the first four choose no class and must be passed over. The
  // literal is split because a hex escape takes every hex digit after it, so the 3 would otherwise
  // become part of the escape.
  s.keys.pushKeys("x05\x0d" "3");
  const game::CharacterClass* chosen = zuvav::chooseClass(s.console, "ARWEN");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->code, "3");
  const console::Screen& screen = s.console.screen();
  EXPECT_EQ(trimmedRow(screen, 5), framed("  CHOOSE A CLASS FOR ARWEN:")) << dump(screen);
  EXPECT_EQ(trimmedRow(screen, 7), framed("  (1) WARRIOR         HP 12000   SP 0       MAX. ATTACK 2025"));
  EXPECT_EQ(trimmedRow(screen, 8), framed("      STRIKES BY STRENGTH AND AGILITY; CASTS NO SPELLS."));
  EXPECT_EQ(trimmedRow(screen, 10), framed("  (2) SORCERER        HP 11500   SP 4000    MAX. ATTACK 1600"));
  EXPECT_EQ(trimmedRow(screen, 11), framed("      STRIKES BY STRENGTH AND LUCK; CASTS 6 SPELLS."));
  EXPECT_EQ(trimmedRow(screen, 13), framed("  (3) NECROMANCER     HP 11000   SP 84000   MAX. ATTACK 1575"));
  EXPECT_EQ(trimmedRow(screen, 14), framed("      STRIKES BY STRENGTH AND INTELLIGENCE; CASTS 8 SPELLS."));
  EXPECT_EQ(trimmedRow(screen, 16), framed("  (4) ROGUE           HP 12000   SP 0       MAX. ATTACK 1800"));

  // Esc on the class screen gives a null pointer instead of a class, so callers must test the
  // result before using it.
  Screen back;
  back.keys.pushKeys("\x1b");
  EXPECT_EQ(zuvav::chooseClass(back.console, "ARWEN"), nullptr);

  Screen help;
  std::vector<std::string> headings;
  // One heading is recorded for each wait: the class screen before ?, the help before Esc, and the
  // class screen again before 4. That makes three.
  help.keys.onKeyWait([&](const console::Screen& shown) { headings.push_back(trimmedRow(shown, 2)); });
  help.keys.pushKeys("?\x1b" "4");
  const game::CharacterClass* afterHelp = zuvav::chooseClass(help.console, "ARWEN");
  ASSERT_NE(afterHelp, nullptr);
  EXPECT_EQ(afterHelp->code, "4");
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_NE(headings[1].find("HOW TO PLAY"), std::string::npos) << headings[1];
  EXPECT_NE(headings[2].find("NEW CHARACTER"), std::string::npos) << headings[2];
}

// A new character of each class, against the rules of the game that use its values.
TEST(NewCharacter, StartsAtLevelOneWithTheClassValuesAndItsOwnMaximumAttack) {
  struct Expected {
    std::string_view code;
    float maxAttack;  // by the class's own formula at level 1
    float maxSp;
  };
  const Expected expected[] = {
      {"1", 2025, 0},      // strength 45 × agility 40 × weapon 45 / 40 = 2025
      {"2", 1600, 4000},   // strength 35 × luck 40 × weapon 40 / 35 = 1600
      {"3", 1575, 84000},  // strength 35 × intelligence 45 × weapon 35 / 35 = 1575
      {"4", 1800, 0},      // strength 35 × luck 45 × weapon 40 / 35 = 1800
  };
  // The table above needs a row for each class of the game; a class added without one fails here
  // instead of going unchecked.
  ASSERT_EQ(game::kCharacterClasses.size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    const game::CharacterClass* characterClass = game::findClass(e.code);
    ASSERT_NE(characterClass, nullptr);
    const game::Character c = zuvav::newCharacter("ARWEN", *characterClass);
    EXPECT_EQ(c.maxAttack, e.maxAttack);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.experience, 0);
    EXPECT_EQ(c.gold, 0);
    // A new character starts with full hit points, and below with full spell points; for a class
    // without spells both spell values are 0.
    EXPECT_EQ(c.hp, c.maxHp);
    EXPECT_EQ(c.maxSp, e.maxSp);
    EXPECT_EQ(c.sp, c.maxSp);
    EXPECT_EQ(c.classCode, e.code);
    EXPECT_EQ(c.className, characterClass->name);
  }
}

// The table itself, against what the screens and the spells need of it.
TEST(ClassTable, FitsThePanelsAndGivesCastersTheirPoints) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    SCOPED_TRACE(characterClass.name);
    // The class and weapon fields of the combat panel hold 22 and 19 characters.
    EXPECT_LE(characterClass.name.size(), 22u);
    EXPECT_LE(characterClass.start.weaponName.size(), 19u);
    const std::vector<game::SpellOffer> spells = game::spellOffers(characterClass.spellBook);
    if (characterClass.spellBook == game::SpellBook::None) {
      // Without a spell book the class must neither start with spell points nor gain them by
      // level, and the caster checks below do not apply.
      EXPECT_EQ(characterClass.start.maxSp, 0) << "this class casts no spells";
      EXPECT_EQ(characterClass.perLevel.sp, 0);
      continue;
    }
    // Enough for more than one of its cheapest attack spell.
    float cheapestAttack = 1e30f;
    // Looks for the lowest cost among the spells that do damage and test the spell points. A
    // caster without such a spell keeps the huge starting value and fails the check after the
    // loop, as no class has points for twice that.
    for (const game::SpellOffer& spell : spells) {
      if (spell.effect == game::SpellEffect::Damage && spell.testsSp) cheapestAttack = std::min(cheapestAttack, spell.cost);
    }
    // Twice the cost is the least that passes: with 4000 points the cheapest such spell may cost
    // 2000 at most.
    EXPECT_GE(characterClass.start.maxSp, 2 * cheapestAttack) << "a caster must be able to cast";
    EXPECT_GT(characterClass.perLevel.sp, 0);
  }
  // Codes that no class has, the empty one included, give null and not some default class.
  EXPECT_EQ(game::findClass("5"), nullptr);
  EXPECT_EQ(game::findClass(""), nullptr);
}

TEST(NewCharacter, GoesThroughTheHandOffFileUnchanged) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    // The name holds an apostrophe and a comma, so the reader has to take the comma as part of the
    // name and not as the end of an item.
    const game::Character c = zuvav::newCharacter("O'BRIEN, JR.", characterClass);
    game::HandOff h;
    h.switches.fill("OFF");
    // Starts as a default character, so values that match after reading must have come through the
    // file's text.
    game::Character read;
    game::HandOff readHandOff;
    game::readCharacterFile(game::characterFileContent(c, h), read, readHandOff);
    EXPECT_EQ(read, c) << characterClass.name;
  }
}

}  // namespace
