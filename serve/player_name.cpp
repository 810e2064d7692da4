// The rules for players' names and passwords.
#include "player_name.h"

#include <algorithm>

#include "zuvav/character_creation.h"

namespace serve {

std::string nameKey(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return key;
}

std::optional<PlayerName> checkPlayerName(std::string_view typed) {
  const std::optional<std::string> name = zuvav::acceptedName(typed);
  if (!name) return std::nullopt;
  // A slash would make a path; a backslash is a separator elsewhere, and
  // folders are copied elsewhere.
  if (name->find_first_of("/\\") != std::string::npos) return std::nullopt;
  if (name->front() == '.') return std::nullopt;
  return PlayerName{*name, nameKey(*name)};
}

bool acceptablePassword(std::string_view password) {
  if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) return false;
  return std::none_of(password.begin(), password.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace serve
