// Upper-casing, the command line, flooring and code page 437.
#include <gtest/gtest.h>

#include "console/text.h"

namespace {

// The é is outside a to z in each of its bytes, so the byte-by-byte conversion leaves it whole.
TEST(Text, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(console::upperCase("/kv_Combat 1?é"), "/KV_COMBAT 1?é");
  EXPECT_EQ(console::upperCase('m'), 'M');
  EXPECT_EQ(console::upperCase('{'), '{');  // the byte after z
  EXPECT_EQ(console::upperCase('\x1B'), '\x1B');
}

// The program's name in `args[0]` is not part of the result. An empty first argument still brings
// the joining blank, which is then dropped as a leading one. A trailing blank stays, so
// "/KV_COMBAT " does not equal the launch token.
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
    // The vectors end without the null pointer that a real `argv` has, so `commandLine` must stop
    // by the count.
    EXPECT_EQ(console::commandLine(static_cast<int>(c.args.size()), c.args.data()), c.expected);
  }
}

// Cutting off the fraction would give -2 for -2.5. The check of -0.0 passes for a zero of either
// sign, as the two compare equal.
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
  // These codes lie above 127, where a plain char may be negative; as an unsigned char, 185 finds
  // entry 185 - 127 = 58 of the upper table. The size is asserted first because `text[0]` is read
  // next.
  for (const auto& [code, expected] : frame) {
    const std::string text = console::charFromCode(code);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(console::cp437ToUnicode(static_cast<unsigned char>(text[0])), expected) << code;
  }
}

TEST(Text, ControlBytesNeverShowAsControlCharacters) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t ch = console::cp437ToUnicode(static_cast<unsigned char>(byte));
    // U+00A0, which byte 255 gives, is the first code past the C1 controls and so allowed.
    EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << byte;
  }
  EXPECT_EQ(console::cp437ToUnicode(0x1B), U'\u2190');  // Esc shows as an arrow
  EXPECT_EQ(console::cp437ToUnicode('A'), U'A');
}

// One character for each encoded length, 1 to 4 bytes, appended to the same string. For U+00E9 the
// lead is 0xC0 | 3 = 0xC3 and the second byte 0x80 | 0x29 = 0xA9.
TEST(Text, Utf8Encoding) {
  std::string out;
  console::appendUtf8(out, U'A');
  console::appendUtf8(out, U'\u00E9');
  console::appendUtf8(out, U'\u2550');
  console::appendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x90\xF0\x9F\x98\x80");
}

// Outside text reaches the terminal with nothing it would act on: every
// control character and every byte that is not UTF-8 shows as text.
TEST(Visible, ShowsControlCharactersAndBrokenUtf8AsText) {
  struct Case {
    const char* what;
    // A std::string, not a char pointer, so that the row with a NUL byte can give its length and
    // keep what follows.
    std::string text;
    std::string shown;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\x80b" would
  // be a single escape. Caret forms flip bit 0x40, so ESC, 0x1B, becomes 0x5B, '['. A malformed
  // sequence is written one byte at a time, a C1 control as its two bytes together.
  const Case cases[] = {
      {"plain text and UTF-8 stay", "/home/zo\xC3\xAB/game \xE2\x95\x90 \xF0\x9F\x98\x80", "/home/zo\xC3\xAB/game \xE2\x95\x90 \xF0\x9F\x98\x80"},
      {"ESC and a CSI sequence", "a\x1b[2Jb", "a^[[2Jb"},
      {"BEL, BS, tab, CR and LF", "\x07\x08\t\r\n", "^G^H^I^M^J"},
      {"NUL and the last C0", std::string("\0\x1f", 2), "^@^_"},
      {"DEL", "\x7f", "^?"},
      {"an OSC that sets the title", "\x1b]0;owned\x07", "^[]0;owned^G"},
      {"a lone C1 CSI byte", "\x9b" "31m", "\\x9b31m"},
      {"C1 controls in UTF-8", "\xC2\x9B" "2J\xC2\x85", "\\xc2\\x9b2J\\xc2\\x85"},
      {"the first character past C1 stays", "\xC2\xA0", "\xC2\xA0"},
      {"a stray continuation byte", "a\x80" "b", "a\\x80b"},
      {"a sequence cut short", "\xE2\x95", "\\xe2\\x95"},
      {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "\\xe0\\x80\\xaf"},
      {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a lead byte that begins nothing", "\xFF\xFE", "\\xff\\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = console::visible(c.text);
    EXPECT_EQ(shown, c.shown);
    // This holds because carets and backslashes are not escaped themselves; a typed "^[" therefore
    // looks the same as a shown ESC.
    EXPECT_EQ(console::visible(shown), shown) << "shown again, it changes";
  }
}

}  // namespace
