// The terminal's abilities read from its strings.
#include "terminal_abilities.h"

#include <string_view>

#include "terminfo_format.h"

namespace console {
namespace {

// "%p1%c" and what follows: rep sends the character itself, then the
// sequence that repeats it; the character goes out as UTF-8 instead.
constexpr std::string_view kRepeatedCharacter = "%p1%c";

NumberedString repeatOf(std::string_view rep) {
  if (!rep.starts_with(kRepeatedCharacter)) return {};
  return NumberedString(rep.substr(kRepeatedCharacter.size()), 2);
}

}  // namespace

TerminalAbilities::TerminalAbilities(const TerminalStrings& strings, bool colorsShown)
    : moves(strings),
      colors(strings, colorsShown),
      repeat(repeatOf(strings.repeat)),
      eraseCharacters(strings.eraseCharacters, 1),
      eraseLine(withoutPadding(strings.eraseLine)),
      clear(withoutPadding(strings.clear)),
      autoMargins(strings.autoMargins),
      newlineGlitch(strings.newlineGlitch),
      // Erased cells take the background in force where the terminal has
      // background colour erase; elsewhere its default, which is no black blank.
      canErase(!(colorsShown && strings.colors > 0) || strings.backColorErase),
      showColors(colorsShown) {}

}  // namespace console
