// ESCDELAY and NO_COLOR as the programs read them.
#include "console/terminal_settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace console {
namespace {

using std::chrono::milliseconds;

TEST(TerminalSettings, EscDelayIsTheWholeMillisecondsGivenElseTheDefault) {
  struct Case {
    const char* value;
    milliseconds expected;
  };
  const Case cases[] = {
      {nullptr, milliseconds(100)},      // unset: the default
      {"250", milliseconds(250)},
      {"0", milliseconds(0)},            // Esc at once, as the player asks
      {"10000", milliseconds(10000)},
      {"10001", milliseconds(10000)},    // beyond reason: the longest
      {"99999999999999", milliseconds(10000)},
      {"", milliseconds(100)},
      {"-5", milliseconds(100)},
      {"25ms", milliseconds(100)},
      {" 25", milliseconds(100)},
      {"1.5", milliseconds(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(terminalSettings(c.value, nullptr).escDelay, c.expected);
  }
}

TEST(TerminalSettings, NoColorSetAndNotEmptyTurnsEveryColourOff) {
  EXPECT_TRUE(terminalSettings(nullptr, nullptr).showColors);
  EXPECT_TRUE(terminalSettings(nullptr, "").showColors);
  EXPECT_FALSE(terminalSettings(nullptr, "1").showColors);
  EXPECT_FALSE(terminalSettings(nullptr, "0").showColors);  // any value at all
  EXPECT_EQ(terminalSettings("40", "1").escDelay, milliseconds(40));
}

}  // namespace
}  // namespace console
