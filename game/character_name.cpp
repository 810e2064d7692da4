// The name rule.
#include "character_name.h"

namespace game {

// The double quote would end the name's item in the game's files; ? opens
// the help on every screen, the name's too.
bool isNameCharacter(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != kHelpKey; }

std::optional<std::string> acceptedName(std::string_view typed) {
  for (const char c : typed) {
    if (!isNameCharacter(c)) return std::nullopt;
  }
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty() || typed.size() > kMaxNameLength) return std::nullopt;
  return std::string(typed);
}

}  // namespace game
