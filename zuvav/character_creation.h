// A new character: its name, its class, and the starting values of each
// class. The table is data; the maximum attack follows from it by the
// game's own rule for the class.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "combat/game_state.h"
#include "console/console.h"

namespace zuvav {

// One class of character: the code the game's rules look at, the name the
// screens show, the level-1 values, and what each level of training adds.
struct CharacterClass {
  std::string_view code;
  std::string_view name;
  std::string_view description;
  float maxHp;
  float maxSp;
  float strength;
  float intelligence;
  float agility;
  float luck;
  std::string_view weaponName;
  float weaponAttack;
  float hpPerLevel;
  float spPerLevel;
};

// "2" and "3" cast spells and so start with spell points for them; "1"
// strikes by strength and agility, "4" by strength and luck.
extern const std::array<CharacterClass, 4> kCharacterClasses;

// The class with that code, or nothing.
const CharacterClass* findClass(std::string_view code);

// Names are printable ASCII without the double quote (which the game's
// files cannot hold), at most 20 characters so they fit the panel, with
// something besides blanks.
inline constexpr std::size_t kMaxNameLength = 20;
bool isNameCharacter(char c);
// The name without its leading and trailing blanks, or nothing when it
// breaks the rules.
std::optional<std::string> acceptedName(std::string_view typed);

// A level-1 character of the class, at full HP and SP, with no experience or gold.
combat::Character newCharacter(std::string_view name, const CharacterClass& characterClass);

// The two screens of creation. Each returns nothing when the player goes
// back with Esc.
std::optional<std::string> enterName(console::Console& out);
const CharacterClass* chooseClass(console::Console& out, std::string_view name);

}  // namespace zuvav
