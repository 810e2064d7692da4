// The rules for players' names and passwords.
#include "player_name.h"

#include <algorithm>

#include "game/character_name.h"

namespace serve {
namespace {

bool isControl(char c) {
  // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall below 0x20; the
  // cast keeps it from counting as a control character.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

// Changes A to Z only, whatever the locale, and leaves other bytes alone: "ZOË" becomes "zoË",
// which is not the key of "zoë".
std::string nameKey(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return key;
}

std::optional<PlayerName> checkStoredName(std::string_view name) {
  if (name.empty() || name.size() > kMaxStoredNameLength || name.front() == '.') return std::nullopt;
  // A slash would make a path; a backslash is a separator elsewhere, and
  // folders are copied elsewhere.
  if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  if (std::any_of(name.begin(), name.end(), isControl)) return std::nullopt;
  return PlayerName{std::string(name), nameKey(name)};
}

// Two gates in turn: the launcher's rules first, then the folder's rules on the name the
// launcher's check returned.
std::optional<PlayerName> checkPlayerName(std::string_view typed) {
  const std::optional<std::string> name = game::acceptedName(typed);
  return name ? checkStoredName(*name) : std::nullopt;
}

std::optional<PlayerName> checkSignInName(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  // Only spaces were trimmed, so a tab at either end is refused as a control character, and a name
  // of nothing but spaces is refused as empty.
  return checkStoredName(typed);
}

// Lengths are in bytes, not letters: four "é" in UTF-8 make 8 bytes and are long enough.
bool acceptablePassword(std::string_view password) {
  if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) return false;
  return std::none_of(password.begin(), password.end(), isControl);
}

}  // namespace serve
