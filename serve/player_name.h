// A player's name as the host takes it. It becomes the name of the player's
// game folder, so it never holds a path separator or a control character
// (NUL would cut the folder's name short), never starts with a dot (so never
// "." or ".."), and two names that differ only by case are the same player.
//
// A new name must also follow the launcher's rules for a character's name as
// they stand (printable ASCII without the double quote or the question mark,
// 1 to 20 characters, trimmed). Those rules may grow tighter; a name that
// was taken under older ones stays a player's name, so the accounts file
// and sign-in check the folder's rules only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace serve {

struct PlayerName {
  std::string display;  // as the player first typed it, trimmed: the folder's name
  std::string key;      // lower case: what two names are compared by
};

// A new player's name, or nothing when it breaks a rule.
std::optional<PlayerName> checkPlayerName(std::string_view typed);
// The longest name a folder can have.
inline constexpr std::size_t kMaxStoredNameLength = 255;
// A name as the accounts file holds it, exactly: nothing when it could not
// safely name a folder.
std::optional<PlayerName> checkStoredName(std::string_view name);
// The name typed to sign in, trimmed of blanks: nothing when it could be no
// player's name.
std::optional<PlayerName> checkSignInName(std::string_view typed);

// The key of a name, lower case in ASCII.
std::string nameKey(std::string_view name);

// Passwords: 8 to 128 bytes, no control characters (so that a terminal can
// type every password a browser can), anything else, UTF-8 included.
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 128;
bool acceptablePassword(std::string_view password);

}  // namespace serve
