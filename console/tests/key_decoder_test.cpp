// The decoding of terminal bytes into the game's keys: every key that is not
// the game's gives one 0 or nothing, never an Esc that quits or a letter the
// game acts on; keys typed ahead come out in order.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace console {
namespace {

// Among the arrivals: nothing more came within the delay.
const std::string kQuiet = "<quiet>";

// Feeds the chunks in order, each as bytes that came in time, and lets the
// delay run out where kQuiet stands and at the end.
std::vector<int> decode(const std::vector<std::string>& arrivals) {
  KeyDecoder decoder;
  for (const std::string& chunk : arrivals) {
    if (chunk == kQuiet) {
      decoder.timeout();
    } else {
      decoder.feed(chunk);
    }
  }
  if (decoder.waiting()) decoder.timeout();
  std::vector<int> keys;
  while (const auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> arrivals;
  std::vector<int> keys;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class KeyDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, GivesTheExpectedKeys) {
  EXPECT_EQ(decode(GetParam().arrivals), GetParam().keys) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoding,
    ::testing::Values(
        Case{"letters and digits as they are", {"fQ7"}, {'f', 'Q', '7'}},
        Case{"Enter as carriage return", {"\r"}, {13}},
        Case{"a lone Esc once the delay runs out", {"\x1b"}, {27}},
        Case{"Esc pressed twice, each alone", {"\x1b", kQuiet, "\x1b"}, {27, 27}},
        Case{"two Esc in one burst: the first stands alone", {"\x1b\x1b"}, {27, 27}},
        Case{"Esc, then a letter after the delay", {"\x1b", kQuiet, "q"}, {27, 'q'}},
        Case{"Alt and a letter", {"\x1bq"}, {0}},
        Case{"Alt and a digit, then a letter", {"\x1b" "1f"}, {0, 'f'}},
        Case{"Alt and Enter", {"\x1b\r"}, {0}},
        Case{"Alt and a non-ASCII character", {"\x1b\xc3\xa9"}, {0}},
        Case{"arrow keys, normal and application mode", {"\x1b[A\x1bOB"}, {0, 0}},
        Case{"keypad Enter in application mode", {"\x1bOM"}, {13}},
        Case{"function keys F1 and F5", {"\x1bOP\x1b[15~"}, {0, 0}},
        Case{"a modified arrow (Ctrl-Right)", {"\x1b[1;5C"}, {0}},
        Case{"Insert, Delete, Page Up", {"\x1b[2~\x1b[3~\x1b[5~"}, {0, 0, 0}},
        Case{"an SGR mouse press and release give nothing", {"\x1b[<0;12;5M\x1b[<0;12;5mF"}, {'F'}},
        Case{"an X10 mouse report gives nothing, whatever its bytes", {"\x1b[M q\xff" "f"}, {'f'}},
        Case{"a bracketed paste gives nothing of what it holds", {"\x1b[200~qQ\x1b\r123\x1b[201~f"}, {'f'}},
        Case{"a paste split over two arrivals in time", {"\x1b[200~qq", "qq\x1b[2", "01~"}, {}},
        Case{"Esc and a letter arriving apart but in time are Alt", {"\x1b", "q"}, {0}},
        Case{"a paste that goes quiet without its end", {"\x1b[200~qq", kQuiet, "f"}, {'f'}},
        Case{"a stray paste end gives nothing", {"\x1b[201~q"}, {'q'}},
        Case{"two- to four-byte UTF-8 characters", {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, {0, 0, 0}},
        Case{"a UTF-8 character broken off by a letter keeps the letter", {"\xe2\x82q"}, {0, 'q'}},
        Case{"a UTF-8 character cut off by the delay", {"\xe2\x82", kQuiet, "q"}, {0, 'q'}},
        Case{"stray continuation and invalid bytes", {"\x80\xbf\xc0\xff"}, {0, 0, 0, 0}},
        Case{"a sequence cut off by the delay", {"\x1b[1;", kQuiet, "f"}, {0, 'f'}},
        Case{"Alt-[ and Alt-O alone", {"\x1b[", kQuiet, "\x1bO"}, {0, 0}},
        Case{"a sequence broken off by Enter keeps the Enter", {"\x1b[12\r"}, {0, 13}},
        Case{"a sequence broken off by a new Esc keeps the new key", {"\x1b[1\x1b[B"}, {0, 0}},
        Case{"control bytes other than Esc pass as they are", {std::string("\x01\x7f\x00", 3)}, {1, 127, 0}}),
    testing_support::ByWhat());

TEST(KeyDecoder, KeepsManyKeysTypedAheadInOrder) {
  std::string burst;
  std::vector<int> expected;
  for (int i = 0; i < 5000; ++i) {
    const char key = "fFcCvV0123456789\r"[i % 17];
    burst += key;
    expected.push_back(key);
    if (i % 97 == 0) burst += "\x1b[A";  // arrows among them: a 0 each
    if (i % 97 == 0) expected.push_back(0);
  }
  // Arriving in pieces of any size, cut anywhere, changes nothing.
  KeyDecoder decoder;
  std::vector<int> keys;
  for (std::size_t at = 0; at < burst.size(); at += 61) {
    decoder.feed(std::string_view(burst).substr(at, 61));
    while (const auto key = decoder.next()) keys.push_back(*key);
  }
  EXPECT_FALSE(decoder.waiting());
  EXPECT_EQ(keys, expected);
}

TEST(KeyDecoder, WaitsOnlyWhileASequenceIsUnfinished) {
  KeyDecoder decoder;
  decoder.feed("f");
  EXPECT_FALSE(decoder.waiting());
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.waiting());
  EXPECT_EQ(decoder.keysReady(), 1u);  // the f; the Esc is not known yet
  decoder.feed("[");
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("A");
  EXPECT_FALSE(decoder.waiting());
  EXPECT_EQ(decoder.keysReady(), 2u);
}

TEST(KeyDecoder, AnEndlessSequenceCostsNoMemoryAndEndsAtTheDelay) {
  KeyDecoder decoder;
  decoder.feed("\x1b[");
  for (int i = 0; i < 100000; ++i) decoder.feed("1;");
  EXPECT_EQ(decoder.keysReady(), 0u);
  decoder.timeout();
  decoder.feed("q");
  EXPECT_EQ(decoder.next(), 0);
  EXPECT_EQ(decoder.next(), 'q');
  EXPECT_EQ(decoder.next(), std::nullopt);
}

}  // namespace
}  // namespace console
