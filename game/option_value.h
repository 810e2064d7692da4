// Reading one option with a value from a command line, as the launcher and
// the host both read theirs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The value of the option `name` when arguments[i] is "name VALUE" (i then
// moves on to the value) or "name=VALUE"; empty when the value is missing or
// empty; nothing when arguments[i] is not this option.
std::optional<std::string> optionValue(std::string_view name, const std::vector<std::string>& arguments,
                                       std::size_t& i);

}  // namespace game
