// A new character: its name and its class, with the class's starting values
// from the game's class table; the maximum attack follows from them by the
// game's own rule for the class.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/character.h"
#include "game/classes.h"

namespace zuvav {

// What the class screen says of a class: how it strikes and whether it casts.
std::string classDescription(const game::CharacterClass& characterClass);

// A level-1 character of the class, at full HP and SP, with no experience or gold.
game::Character newCharacter(std::string_view name, const game::CharacterClass& characterClass);

// The two screens of creation. Each returns nothing when the player goes
// back with Esc.
std::optional<std::string> enterName(console::Console& console);
const game::CharacterClass* chooseClass(console::Console& console, std::string_view name);

}  // namespace zuvav
