// The spell book's tables. The prices and amounts are the game's own; the
// page lines show each price as the page draws it.
#include "spell_book.h"

namespace game {
namespace {

using Effect = SpellEffect;
using Amount = SpellAmount;

// The zero cost is only a mark in the table: spellOffers does not test for it, so a page must not
// list a spell for a book whose terms are these, or the spell would be offered for nothing.
constexpr Terms kNotTaught = {0, 0};  // the class's pages do not offer the spell

constexpr std::string_view kHint = "PRESS 'M' FOR MORE SPELLS";

// The pages' names as the help writes them.
constexpr std::array<std::string_view, 5> kPageNames = {"PAGE 1", "PAGE 2", "PAGE 1", "PAGE 2", "DEATH PAGE"};

}  // namespace

// The rows must stand in the order of SpellId, because spellOf uses the enum value as the index.
// Each pair of terms is cost, then value: LAVA costs class code "2" 8000 SP and, at level 3, is
// worth 3 × 5000 = 15000. A fixed amount stands twice, as the value and inside its line, so both
// have to change together.
const std::array<Spell, 10> kSpells = {{
    {"LAVA", "CASTING LAVA!", Effect::Damage, Amount::TimesLevel, {8000, 5000}, {12000, 5000}, true, ""},
    {"JOLT", "CASTING JOLT!", Effect::Damage, Amount::ByClass, {7800, 70000}, {7500, 64000}, true, ""},
    {"SURGE", "CASTING SURGE!", Effect::Damage, Amount::Fixed, {5500, 45000}, kNotTaught, true, "ENEMY LOST 45000 HP!"},
    {"FUSION", "CASTING FUSION!", Effect::Damage, Amount::Fixed, kNotTaught, {10000, 70000}, true, "ENEMY LOST 70000 HP!"},
    {"CURSE", "CASTING CURSE!", Effect::Damage, Amount::Fixed, {2500, 24000}, kNotTaught, true, "ENEMY LOST 24000 HP!"},
    {"SWARM", "CASTING SWARM!", Effect::Damage, Amount::TimesLevel, kNotTaught, {3000, 2000}, true, ""},
    {"MANGLE", "CASTING MANGLE!", Effect::Damage, Amount::Fixed, {1000, 17500}, {1400, 17500}, true, "ENEMY LOST 17500 HP!"},
    {"HEAL", "CASTING HEAL!", Effect::Heal, Amount::TimesIntelligence, {500, 750}, {850, 1500}, true, ""},
    {"DEATH", "CASTING DEATH!", Effect::Death, Amount::None, kNotTaught, {80000, 0}, false, ""},
    {"MUTILATE", "CASTING MUTILATE!", Effect::Mutilate, Amount::None, kNotTaught, {64000, 0}, false, ""},
}};

const Spell& spellOf(SpellId id) { return kSpells[static_cast<std::size_t>(id)]; }

// The rows follow PageId. The prices in the texts are typed by hand and must match the costs in
// kSpells. The death page fills two of its three lines; the third is zeroed, which reads as
// SpellId::Lava with no key, so loops must stop at lineCount.
const std::array<Page, 5> kPages = {{
    {kHint, 19,
     {{{'1', "1) LAVA      - 8000 SP", SpellId::Lava},
       {'2', "2) JOLT      - 7800 SP", SpellId::Jolt},
       {'3', "3) SURGE     - 5500 SP", SpellId::Surge}}},
     3, Target::Code2Second, true},
    {kHint, 19,
     {{{'1', "1) CURSE     - 2500 SP", SpellId::Curse},
       {'2', "2) MANGLE    - 1000 SP", SpellId::Mangle},
       {'3', "3) HEAL      -  500 SP", SpellId::Heal}}},
     3, Target::Code2First, true},
    {kHint, 19,
     {{{'1', "1) LAVA      -12000 SP", SpellId::Lava},
       {'2', "2) FUSION    -10000 SP", SpellId::Fusion},
       {'3', "3) JOLT      - 7500 SP", SpellId::Jolt}}},
     3, Target::Code3Second, true},
    {kHint, 19,
     {{{'1', "1) SWARM     - 3000 SP", SpellId::Swarm},
       {'2', "2) MANGLE    - 1400 SP", SpellId::Mangle},
       {'3', "3) HEAL      -  850 SP", SpellId::Heal}}},
     3, Target::Code3Choice, true},
    {"", 18,
     {{{'1', "1) DEATH     -80000 SP", SpellId::Death},
       {'2', "2) MUTILATE  -64000 SP", SpellId::Mutilate}}},
     2, Target::Death, false},
}};

const Page& pageOf(PageId id) { return kPages[static_cast<std::size_t>(id)]; }

// The rows follow SpellBook. The first has no terms to point at, and its page count of 0 is what
// keeps spellOffers from using that null pointer. Unused page slots hold the zero value,
// PageId::Code2First, so pageCount alone tells which slots count.
const std::array<Book, 3> kBooks = {{
    {Target::Code2First, nullptr, {}, 0},
    {Target::Code2First, &Spell::code2, {PageId::Code2First, PageId::Code2Second}, 2},
    {Target::Code3Choice, &Spell::code3, {PageId::Code3First, PageId::Code3Second, PageId::Death}, 3},
}};

const Book& bookFor(SpellBook book) { return kBooks[static_cast<std::size_t>(book)]; }

std::vector<SpellOffer> spellOffers(SpellBook book) {
  std::vector<SpellOffer> offers;
  const Book& b = bookFor(book);
  for (int p = 0; p < b.pageCount; ++p) {
    const Page& page = pageOf(b.pages[p]);
    for (int i = 0; i < page.lineCount; ++i) {
      const Spell& spell = spellOf(page.lines[i].spell);
      // The book's member pointer picks the class's column: for JOLT, code2 gives 7800 SP and
      // 70000, code3 gives 7500 SP and 64000.
      const Terms& terms = spell.*b.terms;
      offers.push_back({kPageNames[static_cast<std::size_t>(b.pages[p])], page.lines[i].key, spell.name, terms.cost,
                        spell.testsSp, spell.effect, spell.amount, terms.value});
    }
  }
  return offers;
}

}  // namespace game
