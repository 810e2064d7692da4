// Spell casting: the class gate, the spell pages of the two casting classes
// and every spell, from the spell book's tables; one cast pays, strikes or
// heals, reports in the message box and names who acts next.
#include "spells.h"

#include <optional>
#include <string_view>

#include "combat_screen.h"
#include "console/game_number.h"
#include "console/text.h"
#include "game/classes.h"
#include "melee.h"

namespace combat {
namespace {

using Effect = SpellEffect;
using Amount = SpellAmount;

// --- The pages ---

constexpr std::string_view kHeading = "      CHOOSE SPELL";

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

SpellBook bookOf(const Character& c) {
  const CharacterClass* row = findClass(c.classCode);
  return row ? row->spellBook : SpellBook::None;
}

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

}  // namespace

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
