// The classes of character: one row per class code, holding what the game's
// rules read from it (the partner of strength in the maximum attack and its
// divisor, the spell pages that C opens) and what the launcher gives a new
// character and each level of training. A class code outside the table
// strikes with the maximum attack it already has and cannot cast.
#pragma once

#include <array>
#include <string_view>

#include "character.h"

namespace game {

// The attribute that joins strength, the weapon and the level in the maximum attack.
enum class AttackPartner { Agility, Luck, Intelligence };

// The spell pages a class opens with C: none ("WRONG CLASS!"), the
// sorcerer's first page, or the necromancer's choice between its first page
// and the DEATH page. The book also decides whose prices and amounts a cast pays.
enum class SpellBook { None, Sorcerer, Necromancer };

// A new character's values at level 1, at full HP and SP.
struct StartingValues {
  float maxHp;
  float maxSp;
  float strength;
  float intelligence;
  float agility;
  float luck;
  std::string_view weaponName;
  float weaponAttack;
};

// What one level of training adds to the maximum and the current points,
// times the level it trains from.
struct LevelGains {
  float hp;
  float sp;
};

struct CharacterClass {
  std::string_view code;
  std::string_view name;
  AttackPartner attackPartner;
  double attackDivisor;
  SpellBook spellBook;
  StartingValues start;
  LevelGains perLevel;
};

extern const std::array<CharacterClass, 4> kCharacterClasses;

// The row of the code, or nothing for a code outside the table.
const CharacterClass* findClass(std::string_view code);

// The character's value of the attribute, and its name as the screens write it.
float attackPartnerValue(const Character& character, AttackPartner partner);
std::string_view attackPartnerName(AttackPartner partner);

// The character's maximum attack with a weapon, by class code; other codes
// keep the current value. A weapon found in a fight and one bought in the
// shop are measured by this same rule.
float maxAttackForClass(const Character& character, float weaponAttack);

}  // namespace game
