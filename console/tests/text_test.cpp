// Upper-casing, the command line, flooring and code page 437.
#include <gtest/gtest.h>

#include "console/text.h"

namespace {

TEST(Text, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(console::upperCase("/kv_Combat 1?é"), "/KV_COMBAT 1?é");
  EXPECT_EQ(console::upperCase('m'), 'M');
  EXPECT_EQ(console::upperCase('{'), '{');  // the byte after z
  EXPECT_EQ(console::upperCase('\x1B'), '\x1B');
}

TEST(Text, CommandLineJoinsDropsLeadingBlanksUpperCasesKeepsTrailing) {
  struct Case {
    std::vector<const char*> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"combat"}, ""},
      {{"combat", "/kv_combat"}, "/KV_COMBAT"},
      {{"combat", "  /kv_combat"}, "/KV_COMBAT"},
      {{"combat", "/KV_COMBAT "}, "/KV_COMBAT "},
      {{"combat", "/KV_COMBAT", "x"}, "/KV_COMBAT X"},
      {{"combat", "", "/KV_COMBAT"}, "/KV_COMBAT"},
      {{"combat", "   "}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::commandLine(static_cast<int>(c.args.size()), c.args.data()), c.expected);
  }
}

TEST(Text, FloorValueGoesDown) {
  EXPECT_EQ(console::floorValue(-2.5), -3);
  EXPECT_EQ(console::floorValue(2.999), 2);
  EXPECT_EQ(console::floorValue(-0.0), 0);
  EXPECT_EQ(console::floorValue(7), 7);
}

TEST(Text, FrameCharactersOfCodePage437) {
  const std::pair<int, char32_t> frame[] = {
      {185, U'\u2563'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255D'}, {200, U'\u255A'}, {201, U'\u2554'},
      {202, U'\u2569'}, {203, U'\u2566'}, {204, U'\u2560'}, {205, U'\u2550'}, {206, U'\u256C'}};
  for (const auto& [code, expected] : frame) {
    const std::string text = console::charFromCode(code);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(console::cp437ToUnicode(static_cast<unsigned char>(text[0])), expected) << code;
  }
}

TEST(Text, ControlBytesNeverShowAsControlCharacters) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t ch = console::cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << byte;
  }
  EXPECT_EQ(console::cp437ToUnicode(0x1B), U'\u2190');  // Esc shows as an arrow
  EXPECT_EQ(console::cp437ToUnicode('A'), U'A');
}

TEST(Text, Utf8Encoding) {
  std::string out;
  console::appendUtf8(out, U'A');
  console::appendUtf8(out, U'\u00E9');
  console::appendUtf8(out, U'\u2550');
  console::appendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x90\xF0\x9F\x98\x80");
}

}  // namespace
