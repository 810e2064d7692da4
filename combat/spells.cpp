// Spell casting: the class gate, the spell pages of the two casting classes
// and every spell, all as tables; one cast pays, strikes or heals, reports
// in the message box and names who acts next.
#include "spells.h"

#include <array>
#include <optional>
#include <string_view>

#include "classes.h"
#include "combat_screen.h"
#include "console/game_number.h"
#include "console/text.h"
#include "melee.h"

namespace combat {
namespace {

// --- The spells ---

enum class SpellId { Lava, Jolt, Surge, Fusion, Curse, Swarm, Mangle, Heal, Death, Mutilate };

using Effect = SpellEffect;
using Amount = SpellAmount;

// A casting class's price and value for one spell.
struct Terms {
  float cost;
  double value;
};

struct Spell {
  std::string_view name;
  std::string_view title;  // row 16
  Effect effect;
  Amount amount;
  Terms code2;             // class code "2"
  Terms code3;             // class code "3"
  bool testsSp;            // DEATH and MUTILATE are paid even with too few SP
  std::string_view fixedLine;  // the amount line of a fixed amount
};

constexpr Terms kNotTaught = {0, 0};  // the class's pages do not offer the spell

// Indexed by SpellId.
constexpr std::array<Spell, 10> kSpells = {{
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

constexpr std::string_view kHeading = "      CHOOSE SPELL";
constexpr std::string_view kHint = "PRESS 'M' FOR MORE SPELLS";

// Indexed by PageId.
constexpr std::array<Page, 5> kPages = {{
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

// A class "3" character at full strength sees only DEATH and MUTILATE.
PageId code3Choice(const Character& c) {
  return (c.hp == c.maxHp && c.sp == c.maxSp) ? PageId::Death : PageId::Code3First;
}

PageId resolve(const Game& game, Target target) {
  switch (target) {
    case Target::Code2First: return PageId::Code2First;
    case Target::Code2Second: return PageId::Code2Second;
    case Target::Code3First: return PageId::Code3First;
    case Target::Code3Second: return PageId::Code3Second;
    case Target::Death: return PageId::Death;
    case Target::Code3Choice: break;
  }
  return code3Choice(game.character);
}

// What each spell book opens with, whose prices and amounts it pays, and
// its pages in the order M goes through them.
struct Book {
  Target start;
  Terms Spell::*terms;
  std::array<PageId, 3> pages;
  int pageCount;
};

// Indexed by SpellBook; a class without a book cannot cast.
constexpr std::array<Book, 3> kBooks = {{
    {Target::Code2First, nullptr, {}, 0},
    {Target::Code2First, &Spell::code2, {PageId::Code2First, PageId::Code2Second}, 2},
    {Target::Code3Choice, &Spell::code3, {PageId::Code3First, PageId::Code3Second, PageId::Death}, 3},
}};

SpellBook bookOf(const Character& c) {
  const CharacterClass* row = findClass(c.classCode);
  return row ? row->spellBook : SpellBook::None;
}

const Book& bookFor(SpellBook book) { return kBooks[static_cast<std::size_t>(book)]; }

// The class gate: where each casting class begins. Every other code, the two
// fighting classes and any code the game does not know, cannot cast.
std::optional<PageId> firstPage(const Game& game) {
  const SpellBook book = bookOf(game.character);
  if (book == SpellBook::None) return std::nullopt;
  return resolve(game, bookFor(book).start);
}

const Terms& termsFor(const Game& game, const Spell& spell) { return spell.*bookFor(bookOf(game.character)).terms; }

void showPage(Game& game, const Page& page) {
  clearMessageBox(game);
  game.console.setColor(console::color::kYellow);
  writeMessage(game, kMessageFirstRow, kHeading);
  if (!page.hint.empty()) writeMessage(game, kMessageFirstRow + 1, page.hint);
  game.console.setColor(console::color::kLightRed);
  for (int i = 0; i < page.lineCount; ++i) writeMessage(game, page.firstLineRow + i, page.lines[i].text);
}

const PageLine* lineForKey(const Page& page, char key) {
  for (int i = 0; i < page.lineCount; ++i) {
    if (page.lines[i].key == key) return &page.lines[i];
  }
  return nullptr;
}

bool isM(char key) { return console::upperCase(key) == 'M'; }

// --- The notices ---

Step wrongClassNotice(Game& game) {
  notice(game, "WRONG CLASS!");
  clearMessageBox(game);
  return Step::CommandLoop;
}

Step onlyInCombatNotice(Game& game) {
  notice(game, "ONLY IN COMBAT!");
  clearMessageBox(game);
  return Step::CommandLoop;
}

// No key wait: the notice stands while the command loop waits for its key.
Step notEnoughSpNotice(Game& game) {
  clearMessageBox(game);
  startMessage(game, kMessageFirstRow, console::color::kLightRed);
  game.console.writeText("NOT ENOUGH SPELL POINTS!");
  game.console.setColor(console::color::kBrightWhite);
  return Step::CommandLoop;
}

// --- One cast ---

// The amount of the cast, kept in its scratch value; a fixed amount needs none.
float amountOf(Game& game, const Spell& spell, const Terms& terms) {
  const Character& c = game.character;
  switch (spell.amount) {
    case Amount::Fixed: return static_cast<float>(terms.value);
    case Amount::ByClass: return game.rolls.spellDamage = static_cast<float>(terms.value);
    case Amount::TimesLevel: return game.rolls.spellDamage = console::gameNumber(c.level * terms.value);
    case Amount::TimesIntelligence: return game.rolls.healAmount = console::gameNumber(c.intelligence * terms.value);
    case Amount::None: break;
  }
  return 0;
}

void applyEffect(Game& game, const Spell& spell, float amount) {
  Character& c = game.character;
  Enemy& e = game.enemy;
  switch (spell.effect) {
    case Effect::Damage: e.hp = console::gameNumber(static_cast<double>(e.hp) - amount); break;
    case Effect::Heal:
      c.hp = console::gameNumber(static_cast<double>(c.hp) + amount);
      if (c.hp > c.maxHp) c.hp = c.maxHp;
      break;
    case Effect::Death: e.hp = 0; break;
    case Effect::Mutilate: e.hp = console::floorValue(static_cast<double>(e.hp) / 2); break;
  }
}

// "ENEMY LOST" or "YOU GAINED", the amount in screen form, "HP!". The number
// shown is the whole heal, even when the maximum cut it short.
void writeAmountLine(Game& game, const Spell& spell) {
  writeMessage(game, kMessageFirstRow + 1, spell.fixedLine);
  if (!spell.fixedLine.empty()) return;
  const bool heal = spell.effect == Effect::Heal;
  game.console.writeText(heal ? "YOU GAINED" : "ENEMY LOST");
  game.console.writeNumber(heal ? game.rolls.healAmount : game.rolls.spellDamage);
  game.console.writeText("HP!");
}

void showResult(Game& game, const Spell& spell) {
  clearMessageBox(game);
  startMessage(game, kMessageFirstRow, console::color::kLightCyan);
  game.console.writeText(spell.title);
  const bool hasAmount = spell.amount != Amount::None;
  if (hasAmount) writeAmountLine(game, spell);
  pressAnyKey(game, hasAmount ? 19 : 18);
  clearMessageBox(game);
}

// Who acts after the cast.
Step afterCast(Game& game, const Spell& spell) {
  const bool alive = game.enemy.hp > 0;
  switch (spell.effect) {
    case Effect::Damage: return alive ? enemyAttack(game) : Step::EnemyKilled;
    case Effect::Heal: return enemyAttack(game);  // nothing strikes when no enemy is here
    case Effect::Death:
    case Effect::Mutilate: break;
  }
  return alive ? Step::CommandLoop : Step::EnemyKilled;
}

Step cast(Game& game, SpellId id) {
  const Spell& spell = spellOf(id);
  const Terms& terms = termsFor(game, spell);
  if (spell.effect != Effect::Heal && !game.enemy.present()) return onlyInCombatNotice(game);
  game.rolls.spellCost = terms.cost;
  if (spell.testsSp && game.rolls.spellCost > game.character.sp) return notEnoughSpNotice(game);
  game.character.sp = console::gameNumber(static_cast<double>(game.character.sp) - game.rolls.spellCost);
  if (game.handOff.on(2)) game.character.sp = game.character.maxSp;
  applyEffect(game, spell, amountOf(game, spell, terms));
  showResult(game, spell);
  return afterCast(game, spell);
}

// The pages' names as the help writes them.
constexpr std::array<std::string_view, 5> kPageNames = {"PAGE 1", "PAGE 2", "PAGE 1", "PAGE 2", "DEATH PAGE"};

}  // namespace

std::vector<SpellOffer> spellOffers(SpellBook book) {
  std::vector<SpellOffer> offers;
  const Book& b = bookFor(book);
  for (int p = 0; p < b.pageCount; ++p) {
    const Page& page = pageOf(b.pages[p]);
    for (int i = 0; i < page.lineCount; ++i) {
      const Spell& spell = spellOf(page.lines[i].spell);
      const Terms& terms = spell.*b.terms;
      offers.push_back({kPageNames[static_cast<std::size_t>(b.pages[p])], page.lines[i].key, spell.name, terms.cost,
                        spell.testsSp, spell.effect, spell.amount, terms.value});
    }
  }
  return offers;
}

Step castSpell(Game& game) {
  std::optional<PageId> shown = firstPage(game);
  if (!shown) return wrongClassNotice(game);
  // Each key either casts, leaves, or names the page to draw next.
  for (;;) {
    const Page& page = pageOf(*shown);
    showPage(game, page);
    game.anyKey = game.console.readKey();
    if (isM(game.anyKey)) {
      shown = resolve(game, page.onM);
    } else if (const PageLine* line = lineForKey(page, game.anyKey)) {
      return cast(game, line->spell);
    } else if (game.anyKey == console::kEsc) {
      if (page.escClears) clearMessageBox(game);
      return Step::CommandLoop;
    }
  }
}

}  // namespace combat
