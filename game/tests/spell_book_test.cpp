// The spell book's tables against the rules they must keep: each page line
// shows the spell it casts at the price its book pays, each book offers
// exactly the spells it is taught, a fixed amount is the amount its line
// states, and only DEATH and MUTILATE are paid without a test of the SP.
#include "game/spell_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using game::Book;
using game::Page;
using game::PageLine;
using game::Spell;
using game::SpellBook;

constexpr std::array<SpellBook, 2> kCastingBooks = {SpellBook::Sorcerer, SpellBook::Necromancer};

std::string bookName(SpellBook book) { return book == SpellBook::Sorcerer ? "sorcerer" : "necromancer"; }

// "1) LAVA      - 8000 SP": the key, the name in ten places, a dash and the
// price right-aligned in five.
std::string pageLineText(char key, std::string_view name, float cost) {
  char text[64];
  std::snprintf(text, sizeof text, "%c) %-10.*s-%5.0f SP", key, static_cast<int>(name.size()), name.data(),
                static_cast<double>(cost));
  return text;
}

TEST(SpellBook, EveryPageLineShowsItsSpellAtThePriceItsBookPays) {
  for (const SpellBook b : kCastingBooks) {
    const Book& book = game::bookFor(b);
    for (int p = 0; p < book.pageCount; ++p) {
      const Page& page = game::pageOf(book.pages[p]);
      for (int i = 0; i < page.lineCount; ++i) {
        const PageLine& line = page.lines[i];
        const Spell& spell = game::spellOf(line.spell);
        SCOPED_TRACE(bookName(b) + ", " + std::string(spell.name));
        EXPECT_EQ(line.key, static_cast<char>('1' + i)) << "the keys run from 1 down the page";
        EXPECT_EQ(line.text, pageLineText(line.key, spell.name, (spell.*book.terms).cost));
        EXPECT_EQ(line.text.size(), 22u);
      }
    }
  }
}

TEST(SpellBook, EachBookOffersExactlyTheSpellsItIsTaughtOnceEach) {
  for (const SpellBook b : kCastingBooks) {
    const Book& book = game::bookFor(b);
    std::map<std::string_view, int> offered;
    for (const game::SpellOffer& offer : game::spellOffers(b)) ++offered[offer.name];
    for (const Spell& spell : game::kSpells) {
      SCOPED_TRACE(bookName(b) + ", " + std::string(spell.name));
      const game::Terms& terms = spell.*book.terms;
      EXPECT_GE(terms.cost, 0);
      EXPECT_GE(terms.value, 0);
      const bool taught = terms.cost > 0;
      EXPECT_EQ(offered[spell.name], taught ? 1 : 0);
    }
  }
  EXPECT_TRUE(game::spellOffers(SpellBook::None).empty());
}

TEST(SpellBook, AFixedAmountIsTheAmountItsLineStatesForEveryClassThatCastsIt) {
  for (const Spell& spell : game::kSpells) {
    SCOPED_TRACE(std::string(spell.name));
    EXPECT_EQ(spell.title, "CASTING " + std::string(spell.name) + "!");
    if (spell.amount != game::SpellAmount::Fixed) {
      EXPECT_TRUE(spell.fixedLine.empty());
      continue;
    }
    EXPECT_EQ(spell.effect, game::SpellEffect::Damage);
    for (const SpellBook b : kCastingBooks) {
      const game::Terms& terms = spell.*game::bookFor(b).terms;
      if (terms.cost == 0) continue;  // not taught to this class
      EXPECT_EQ(spell.fixedLine, "ENEMY LOST " + std::to_string(static_cast<long>(terms.value)) + " HP!")
          << bookName(b);
    }
  }
}

TEST(SpellBook, OnlyDeathAndMutilateArePaidWithoutATestOfTheSpAndStandAloneOnTheirPage) {
  for (const Spell& spell : game::kSpells) {
    const bool untested = spell.effect == game::SpellEffect::Death || spell.effect == game::SpellEffect::Mutilate;
    EXPECT_EQ(spell.testsSp, !untested) << spell.name;
    EXPECT_EQ(spell.amount == game::SpellAmount::None, untested) << spell.name;
  }
  const Page& death = game::pageOf(game::PageId::Death);
  ASSERT_EQ(death.lineCount, 2);
  EXPECT_EQ(game::spellOf(death.lines[0].spell).effect, game::SpellEffect::Death);
  EXPECT_EQ(game::spellOf(death.lines[1].spell).effect, game::SpellEffect::Mutilate);
  EXPECT_TRUE(death.hint.empty());
}

// The lines of every page stand inside the message box, rows 16 to 21,
// below the heading and the hint.
TEST(SpellBook, EveryPageFitsTheMessageBox) {
  for (const Page& page : game::kPages) {
    EXPECT_GE(page.firstLineRow, page.hint.empty() ? 17 : 18);
    EXPECT_LE(page.firstLineRow + page.lineCount - 1, 21);
    EXPECT_GE(page.lineCount, 1);
  }
}

}  // namespace
