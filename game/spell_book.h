// The spell book as data: every spell with what each casting class pays
// for it and gets from it, the pages that offer the spells, and the books
// of the two casting classes that go through those pages. Combat casts
// from these tables; the launcher's help lists them.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "classes.h"

namespace game {

// What a spell does to the fight.
enum class SpellEffect {
  Damage,    // Enemy.hp -= the amount; a survivor strikes back
  Heal,      // Character.hp += the amount, up to maxHp; the enemy strikes back
  Death,     // Enemy.hp = 0
  Mutilate,  // Enemy.hp = floor(Enemy.hp / 2); a survivor does not strike back
};

// How the amount follows from the class's value.
enum class SpellAmount {
  Fixed,              // the value itself; the spell's own amount line states it
  ByClass,            // spellDamage = the value, which differs by class
  TimesLevel,         // spellDamage = Character.level × the value
  TimesIntelligence,  // healAmount = Character.intelligence × the value
  None,               // no amount and no amount line
};

// --- The spells ---

enum class SpellId { Lava, Jolt, Surge, Fusion, Curse, Swarm, Mangle, Heal, Death, Mutilate };

// A casting class's price and value for one spell.
struct Terms {
  float cost;
  double value;
};

struct Spell {
  std::string_view name;
  std::string_view title;  // row 16
  SpellEffect effect;
  SpellAmount amount;
  Terms code2;             // class code "2"
  Terms code3;             // class code "3"
  bool testsSp;            // DEATH and MUTILATE are paid even with too few SP
  std::string_view fixedLine;  // the amount line of a fixed amount
};

// Indexed by SpellId.
extern const std::array<Spell, 10> kSpells;

const Spell& spellOf(SpellId id);

// --- The pages ---

enum class PageId { Code2First, Code2Second, Code3First, Code3Second, Death };

// Where M leads: a page, or the class "3" page choice, which looks again at
// whether HP and SP are both full.
enum class Target { Code2First, Code2Second, Code3First, Code3Second, Death, Code3Choice };

struct PageLine {
  char key;
  std::string_view text;
  SpellId spell;
};

struct Page {
  std::string_view hint;  // row 17; the death page has none
  int firstLineRow;       // the spell lines follow one another from here
  std::array<PageLine, 3> lines;
  int lineCount;
  Target onM;
  bool escClears;  // Esc on the death page leaves the page standing
};

// Indexed by PageId.
extern const std::array<Page, 5> kPages;

const Page& pageOf(PageId id);

// --- The books ---

// What each spell book opens with, whose prices and amounts it pays, and
// its pages in the order M goes through them.
struct Book {
  Target start;
  Terms Spell::*terms;
  std::array<PageId, 3> pages;
  int pageCount;
};

// Indexed by SpellBook; a class without a book cannot cast.
extern const std::array<Book, 3> kBooks;

const Book& bookFor(SpellBook book);

// --- The offers ---

// One line of a spell page as a book offers it: where it stands, the
// spell, what it costs and what it does.
struct SpellOffer {
  std::string_view page;  // "PAGE 1", "PAGE 2" or "DEATH PAGE"
  char key;
  std::string_view name;
  float cost;
  bool testsSp;  // false: paid even when it leaves the SP below zero
  SpellEffect effect;
  SpellAmount amount;
  double value;
};

// Every line of the book's pages, page by page; none for SpellBook::None.
std::vector<SpellOffer> spellOffers(SpellBook book);

}  // namespace game
