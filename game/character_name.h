// The rule for a character's name, which the launcher applies as the name is
// typed and the host applies to the name a player signs up with, so that
// every player's name can also be a character's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// Every launcher screen opens the help with this key, so no name holds it.
inline constexpr char kHelpKey = '?';

// Names are printable ASCII without the double quote (which the game's
// files cannot hold) and the question mark (which opens the help), at most
// 20 characters so they fit the panel, with something besides blanks.
inline constexpr std::size_t kMaxNameLength = 20;
bool isNameCharacter(char c);
// The name without its leading and trailing blanks, or nothing when it
// breaks the rules.
std::optional<std::string> acceptedName(std::string_view typed);

}  // namespace game
