// Reading one option with a value.
#include "option_value.h"

namespace game {

std::optional<std::string> optionValue(std::string_view name, const std::vector<std::string>& arguments,
                                       std::size_t& i) {
  const std::string& argument = arguments[i];
  if (argument == name) return i + 1 < arguments.size() ? arguments[++i] : std::string();
  // Testing for '=' right after the name keeps longer options apart: with the name "--data",
  // "--database=x" is refused because 'b' follows, while "--data=" yields an empty value.
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace game
