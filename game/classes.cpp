// The class table, and the maximum attack each class strikes with.
#include "classes.h"

#include "console/text.h"

namespace game {

// The starting values and gains are the launcher's, checked by the balance
// simulation over the whole loop of fights, rests, training and the town's
// goods. Casters strike softer and carry fewer HP, but start with the points
// for a few of their spells; a necromancer at full strength is offered only
// its DEATH page, so it starts with enough points to pay for DEATH and still
// cast afterwards. A training adds the gains times the level trained from:
// the HP grow faster than the level, because from level 6 on the fights
// bring enemies whose blows a character of the first levels could not bear.
// clang-format off
const std::array<CharacterClass, 4> kCharacterClasses = {{
//   code name           partner                       divisor  spells                   HP     SP     str int agi luck weapon         attack   × level: HP, SP
    {"1", "WARRIOR",     AttackPartner::Agility,       40,      SpellBook::None,        {12000,     0, 45, 10, 40, 15, "BROADSWORD", 45}, {9000,    0}},
    {"2", "SORCERER",    AttackPartner::Luck,          35,      SpellBook::Sorcerer,    {11500,  4000, 35, 40, 20, 40, "OAK STAFF",  40}, {9000, 400}},
    {"3", "NECROMANCER", AttackPartner::Intelligence,  35,      SpellBook::Necromancer, {11000, 84000, 35, 45, 20, 20, "BONE WAND",  35}, {9000, 400}},
    {"4", "ROGUE",       AttackPartner::Luck,          35,      SpellBook::None,        {12000,     0, 35, 15, 35, 45, "RAPIER",     40}, {9000,    0}},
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

float maxAttackForClass(const Character& c, float weaponAttack) {
  const CharacterClass* row = findClass(c.classCode);
  if (row == nullptr) return c.maxAttack;
  // The product first, in double precision, then the division: exact floors.
  const double product =
      static_cast<double>(c.strength) * attackPartnerValue(c, row->attackPartner) * weaponAttack * c.level;
  return console::floorValue(product / row->attackDivisor);
}

}  // namespace game
