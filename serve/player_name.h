// A player's name as the host takes it. It becomes the name of the player's
// game folder, so on top of the launcher's rules for a character's name
// (printable ASCII without the double quote, 1 to 20 characters, trimmed)
// it never holds a path separator, never starts with a dot (so never "."
// or ".."), and two names that differ only by case are the same player.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serve {

struct PlayerName {
  std::string display;  // as the player first typed it, trimmed: the folder's name
  std::string key;      // lower case: what two names are compared by
};

// The name, or nothing when it breaks a rule.
std::optional<PlayerName> checkPlayerName(std::string_view typed);

// The key of a name, lower case in ASCII.
std::string nameKey(std::string_view name);

// Passwords: 8 to 128 bytes, no control characters (so that a terminal can
// type every password a browser can), anything else, UTF-8 included.
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 128;
bool acceptablePassword(std::string_view password);

}  // namespace serve
