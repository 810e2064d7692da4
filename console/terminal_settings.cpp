// Reading ESCDELAY and NO_COLOR.
#include "terminal_settings.h"

#include <algorithm>
#include <string_view>

namespace console {
namespace {

std::chrono::milliseconds escDelayFrom(const char* text) {
  const std::string_view digits(text == nullptr ? "" : text);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return TerminalSettings::kDefaultEscDelay;
  }
  // Ten digits or more are taken as the longest, without adding them up.
  if (digits.size() > 9) return TerminalSettings::kLongestEscDelay;
  long value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return std::min(std::chrono::milliseconds(value), TerminalSettings::kLongestEscDelay);
}

}  // namespace

TerminalSettings terminalSettings(const char* escDelay, const char* noColor) {
  TerminalSettings settings;
  settings.escDelay = escDelayFrom(escDelay);
  settings.showColors = noColor == nullptr || noColor[0] == '\0';
  return settings;
}

}  // namespace console
