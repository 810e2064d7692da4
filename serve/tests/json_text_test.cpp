// JSON strings from hostile text, and the recordings' events.
#include "json_text.h"

#include <gtest/gtest.h>

#include "asciicast.h"

namespace serve {
namespace {

TEST(JsonTextTest, EscapesWhatCouldEndOrBreakAString) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case cases[] = {
      {"Alda", "\"Alda\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {std::string_view("\x00\x1b\x7f", 3), "\"\\u0000\\u001b\\u007f\""},
      {"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
      {"\xe2\x95\x94\xc3\xa9\xf0\x9f\x90\x89", "\"\xe2\x95\x94\xc3\xa9\xf0\x9f\x90\x89\""},
      // Bytes that are no whole character become U+FFFD, one for each.
      {"\xff", "\"\xef\xbf\xbd\""},
      {"a\xe2\x95", "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},              // an overlong slash
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.text;
}

TEST(AsciicastTest, WritesTheHeaderAndEventsOfVersionTwo) {
  EXPECT_EQ(castHeader(80, 25, 1798200000),
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": 1798200000, \"env\": {\"TERM\": "
            "\"xterm-256color\"}}\n");
  EXPECT_EQ(castOutput(1.5, "\x1b[2J\"hi\""), "[1.500000, \"o\", \"\\u001b[2J\\\"hi\\\"\"]\n");
  EXPECT_EQ(castResize(2.25, 100, 30), "[2.250000, \"r\", \"100x30\"]\n");
  EXPECT_EQ(castOutput(-1, ""), "[0.000000, \"o\", \"\"]\n") << "never a time before the start";
}

// A character split across two reads is held back whole, and only a byte
// that can never become one is let through.
TEST(AsciicastTest, HoldsBackACharacterThatAReadSplit) {
  struct Case {
    std::string_view first;
    std::string_view passed;
    std::string_view held;
  };
  const Case cases[] = {
      {"abc", "abc", ""},
      {"a\xe2", "a", "\xe2"},
      {"a\xe2\x95", "a", "\xe2\x95"},
      {"a\xe2\x95\x94", "a\xe2\x95\x94", ""},
      {"\xf0\x9f\x90", "", "\xf0\x9f\x90"},
      {"\xe0", "", "\xe0"},
      {"\xe0\x80", "\xe0\x80", ""},  // E0 80 can never be whole
      {"\xf4\x90", "\xf4\x90", ""},  // nor F4 90
      {"x\x80", "x\x80", ""},        // a stray continuation byte
      {"\xff", "\xff", ""},
  };
  for (const Case& c : cases) {
    Utf8Stream stream;
    EXPECT_EQ(stream.take(c.first), c.passed) << c.first;
    EXPECT_EQ(stream.rest(), c.held) << c.first;
  }
  Utf8Stream stream;
  EXPECT_EQ(stream.take("\xe2"), "");
  EXPECT_EQ(stream.take("\x95"), "");
  EXPECT_EQ(stream.take("\x94!"), "\xe2\x95\x94!");
}

}  // namespace
}  // namespace serve
