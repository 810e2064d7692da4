// The class table.
#include "classes.h"

namespace combat {

// The starting values and gains are the launcher's, checked by the balance
// simulation over the whole loop of fights, rests, training and the shop.
// Casters strike softer and carry fewer HP, but start with the points for a
// few of their spells.
// clang-format off
const std::array<CharacterClass, 4> kCharacterClasses = {{
//   code name           partner                       divisor  spells              HP    SP    str int agi luck weapon        attack   per level HP, SP
    {"1", "WARRIOR",     AttackPartner::Agility,       40,      SpellBook::None,        {8000, 0,    45, 10, 40, 15, "BROADSWORD", 45}, {2500, 0}},
    {"2", "SORCERER",    AttackPartner::Luck,          35,      SpellBook::Sorcerer,    {6500, 3000, 25, 40, 20, 30, "OAK STAFF",  35}, {2000, 1500}},
    {"3", "NECROMANCER", AttackPartner::Intelligence,  35,      SpellBook::Necromancer, {6000, 3500, 25, 45, 20, 20, "BONE WAND",  30}, {2000, 1750}},
    {"4", "ROGUE",       AttackPartner::Luck,          35,      SpellBook::None,        {8000, 0,    35, 15, 35, 45, "RAPIER",     40}, {2500, 0}},
}};
// clang-format on

const CharacterClass* findClass(std::string_view code) {
  for (const CharacterClass& row : kCharacterClasses) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

float attackPartnerValue(const Character& c, AttackPartner partner) {
  switch (partner) {
    case AttackPartner::Agility: return c.agility;
    case AttackPartner::Luck: return c.luck;
    case AttackPartner::Intelligence: return c.intelligence;
  }
  return 0;
}

std::string_view attackPartnerName(AttackPartner partner) {
  switch (partner) {
    case AttackPartner::Agility: return "AGILITY";
    case AttackPartner::Luck: return "LUCK";
    case AttackPartner::Intelligence: return "INTELLIGENCE";
  }
  return "";
}

}  // namespace combat
