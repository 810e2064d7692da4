// A new character: its name and its class, with the class's starting values
// from the game's class table; the maximum attack follows from them by the
// game's own rule for the class.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "combat/classes.h"
#include "combat/game_state.h"
#include "console/console.h"

namespace zuvav {

// What the class screen says of a class: how it strikes and whether it casts.
std::string classDescription(const combat::CharacterClass& characterClass);

// Names are printable ASCII without the double quote (which the game's
// files cannot hold) and the question mark (which opens the help), at most
// 20 characters so they fit the panel, with something besides blanks.
inline constexpr std::size_t kMaxNameLength = 20;
bool isNameCharacter(char c);
// The name without its leading and trailing blanks, or nothing when it
// breaks the rules.
std::optional<std::string> acceptedName(std::string_view typed);

// A level-1 character of the class, at full HP and SP, with no experience or gold.
combat::Character newCharacter(std::string_view name, const combat::CharacterClass& characterClass);

// The two screens of creation. Each returns nothing when the player goes
// back with Esc.
std::optional<std::string> enterName(console::Console& console);
const combat::CharacterClass* chooseClass(console::Console& console, std::string_view name);

}  // namespace zuvav
