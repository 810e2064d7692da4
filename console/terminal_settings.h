// What the player's environment asks of the terminal, as curses programs
// read it:
//   ESCDELAY  milliseconds to wait after a lone Esc before it counts as the
//             Esc key; longer lets an arrow key split by a slow link arrive
//             whole. Default 100.
//   NO_COLOR  set and not empty: no colour at all, every cell in the
//             terminal's default colours (no-color.org).
#pragma once

#include <chrono>

namespace console {

struct TerminalSettings {
  static constexpr std::chrono::milliseconds kDefaultEscDelay{100};
  // More than this is surely a mistake; it is taken as this.
  static constexpr std::chrono::milliseconds kLongestEscDelay{10000};

  std::chrono::milliseconds escDelay = kDefaultEscDelay;
  bool showColors = true;
};

// From the variables' values (null when unset). An ESCDELAY that is not a
// whole number of milliseconds is passed over.
TerminalSettings terminalSettings(const char* escDelay, const char* noColor);

}  // namespace console
