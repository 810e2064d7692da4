// Spell casting: the class gate, the spell pages and every spell.
#pragma once

#include <string_view>
#include <vector>

#include "classes.h"
#include "game_state.h"

namespace combat {

// The cast-spell command.
Step castSpell(Game& game);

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

}  // namespace combat
