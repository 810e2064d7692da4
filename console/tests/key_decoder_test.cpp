// The decoding of terminal bytes into the game's keys: the moves of a page
// give their own codes, every other key that is not the game's gives one 0
// or nothing, never an Esc that quits or a letter the game acts on; keys
// typed ahead come out in order.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "console/vocabulary.h"
#include "tests/support/case_name.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using namespace console::move;

// Plays scripted bytes and silences to a KeyDecoder and compares the keys that come out; time is
// passed in as a number, so no test has to wait. The table of cases goes through decode, which
// plays one list of arrivals, ends the input and then collects the keys. The tests after the table
// drive a decoder directly, to see between two feeds how long it wants to wait and how many keys
// are ready.
constexpr std::chrono::milliseconds kEscDelay = 100ms;
// Among the arrivals: nothing more came for this long.
using Silence = std::chrono::milliseconds;
using Arrival = std::variant<std::string, Silence>;
// Nothing more came within the Esc delay.
const Arrival kQuiet = kEscDelay;

// Feeds the chunks in order, each as bytes that came in time, lets the
// silences pass where they stand, and ends the input at the end.
std::vector<int> decode(const std::vector<Arrival>& arrivals) {
  KeyDecoder decoder(kEscDelay);
  for (const Arrival& arrival : arrivals) {
    if (const auto* silence = std::get_if<Silence>(&arrival)) {
      // Reports the silence as a length of time; the decoder decides whether it is long enough to
      // settle what is unfinished.
      decoder.quiet(*silence);
    } else {
      decoder.feed(std::get<std::string>(arrival));
    }
  }
  // Must come before the keys are collected: it settles what is still pending, so the case of a
  // single "\x1b" gives 27 without a silence in its list.
  decoder.finish();
  std::vector<int> keys;
  while (const auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

struct Case {
  const char* what;
  std::vector<Arrival> arrivals;
  std::vector<int> keys;
};

// GoogleTest finds this by the type's namespace and uses it to name a case in its output; without
// it, it would print the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class KeyDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, GivesTheExpectedKeys) {
  EXPECT_EQ(decode(GetParam().arrivals), GetParam().keys) << GetParam().what;
}

// Some literals are split, as in "\x1b" "1f", because a hex escape takes every hex digit that
// follows and would swallow the "1f". The last case gives its length, 3, since a string made from
// a plain literal would end before the zero byte. Pairs of cases stand on both sides of a limit:
// with the Esc delay of 100 ms, 99 ms leaves an Esc open to become an arrow key, and a paste
// survives 999 ms but not 1000 ms.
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
        Case{"Up and Down, normal and application mode", {"\x1b[A\x1bOB\x1bOA\x1b[B"}, {kUp, kDown, kUp, kDown}},
        Case{"Left and Right have no character", {"\x1b[D\x1bOC"}, {0, 0}},
        Case{"Page Up and Page Down", {"\x1b[5~\x1b[6~"}, {kPageUp, kPageDown}},
        Case{"Home and End by their final bytes", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {kHome, kEnd, kHome, kEnd}},
        Case{"Home and End as VT220 and rxvt send them", {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, {kHome, kEnd, kHome, kEnd}},
        Case{"a move with a modifier is no move", {"\x1b[1;5A\x1b[5;2~\x1b[2A\x1bO5B"}, {0, 0, 0, 0}},
        Case{"a move arriving in pieces in time", {"\x1b", "[", "6~"}, {kPageDown}},
        Case{"keypad Enter in application mode", {"\x1bOM"}, {13}},
        Case{"function keys F1 and F5", {"\x1bOP\x1b[15~"}, {0, 0}},
        Case{"a modified arrow (Ctrl-Right)", {"\x1b[1;5C"}, {0}},
        Case{"Insert and Delete", {"\x1b[2~\x1b[3~"}, {0, 0}},
        Case{"an SGR mouse press and release give nothing", {"\x1b[<0;12;5M\x1b[<0;12;5mF"}, {'F'}},
        Case{"an X10 mouse report gives nothing, whatever its bytes", {"\x1b[M q\xff" "f"}, {'f'}},
        Case{"a bracketed paste gives nothing of what it holds", {"\x1b[200~qQ\x1b\r123\x1b[201~f"}, {'f'}},
        Case{"a paste split over two arrivals in time", {"\x1b[200~qq", "qq\x1b[2", "01~"}, {}},
        Case{"Esc and a letter arriving apart but in time are Alt", {"\x1b", "q"}, {0}},
        Case{"a paste that pauses for the Esc delay goes on", {"\x1b[200~qq", kQuiet, "qfts\x1b[201~f"}, {'f'}},
        Case{"a paste that pauses just short of its silence goes on", {"\x1b[200~qq", 999ms, "qf\x1b[201~"}, {}},
        Case{"a paste whose end never comes ends at its silence", {"\x1b[200~qq", 1000ms, "f"}, {'f'}},
        Case{"its end coming after the silence gives nothing", {"\x1b[200~q", 1s, "f\x1b[201~q"}, {'f', 'q'}},
        Case{"a lone Esc waits the Esc delay, not a paste's silence", {"\x1b", kQuiet, "f"}, {27, 'f'}},
        Case{"a silence short of the Esc delay is no Esc", {"\x1b", 99ms, "[A"}, {kUp}},
        Case{"a stray paste end gives nothing", {"\x1b[201~q"}, {'q'}},
        Case{"two- to four-byte UTF-8 characters", {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, {0, 0, 0}},
        Case{"a UTF-8 character broken off by a letter keeps the letter", {"\xe2\x82q"}, {0, 'q'}},
        Case{"a UTF-8 character cut off by the delay", {"\xe2\x82", kQuiet, "q"}, {0, 'q'}},
        Case{"stray continuation and invalid bytes", {"\x80\xbf\xc0\xff"}, {0, 0, 0, 0}},
        Case{"a sequence cut off by the delay", {"\x1b[1;", kQuiet, "f"}, {0, 'f'}},
        Case{"Alt-[ and Alt-O alone", {"\x1b[", kQuiet, "\x1bO"}, {0, 0}},
        Case{"a sequence broken off by Enter keeps the Enter", {"\x1b[12\r"}, {0, 13}},
        Case{"a sequence broken off by a new Esc keeps the new key", {"\x1b[1\x1b[B"}, {0, kDown}},
        Case{"control bytes other than Esc pass as they are", {std::string("\x01\x7f\x00", 3)}, {1, 127, 0}}),
    testing_support::ByWhat());

TEST(KeyDecoder, KeepsManyKeysTypedAheadInOrder) {
  std::string burst;
  std::vector<int> expected;
  for (int i = 0; i < 5000; ++i) {
    // The literal has 17 characters, so the index never reaches its closing zero byte.
    const char key = "fFcCvV0123456789\r"[i % 17];
    burst += key;
    expected.push_back(key);
    if (i % 97 == 0) burst += "\x1b[A\x1b[D";  // Up and Left among them
    // Kept in step with the burst: Up gives its own code, and Left, which is no key of the game,
    // gives a 0 in its place in the order.
    if (i % 97 == 0) expected.insert(expected.end(), {kUp, 0});
  }
  // Arriving in pieces of any size, cut anywhere, changes nothing.
  KeyDecoder decoder(kEscDelay);
  std::vector<int> keys;
  // Pieces of 61 bytes also cut inside the arrow sequences: the piece that starts at byte 1342
  // begins with the "A" of an Up whose "\x1b[" ended the piece before. The decoder has to carry
  // the unfinished part over, even though the keys are drained after each feed.
  for (std::size_t at = 0; at < burst.size(); at += 61) {
    decoder.feed(std::string_view(burst).substr(at, 61));
    while (const auto key = decoder.next()) keys.push_back(*key);
  }
  // No wait is asked for once the last byte has completed its key.
  EXPECT_EQ(decoder.patience(), std::nullopt);
  EXPECT_EQ(keys, expected);
}

// patience tells the reader of the terminal how long to wait for more bytes before it reports a
// silence. It is empty when nothing is unfinished, so the reader may then wait without a limit.
TEST(KeyDecoder, WaitsTheEscDelayWhileASequenceIsUnfinishedAndThePasteSilenceInAPaste) {
  KeyDecoder decoder(kEscDelay);
  decoder.feed("f");
  EXPECT_EQ(decoder.patience(), std::nullopt);
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.patience(), kEscDelay);
  EXPECT_EQ(decoder.keysReady(), 1u);  // the f; the Esc is not known yet
  decoder.feed("[");
  // A further byte of the sequence does not end the wait; only the final "A" does.
  EXPECT_EQ(decoder.patience(), kEscDelay);
  decoder.feed("A");
  EXPECT_EQ(decoder.patience(), std::nullopt);
  // The f and the Up; the three bytes of the sequence count as one key.
  EXPECT_EQ(decoder.keysReady(), 2u);
  decoder.feed("\x1b[200~pasted");
  // Inside a paste the longer silence applies, ten times the delay of 100 ms.
  EXPECT_EQ(decoder.patience(), 1000ms);
  decoder.feed("\x1b[201~");
  EXPECT_EQ(decoder.patience(), std::nullopt);
  // Still the two keys from before: neither the pasted text nor its end mark adds one.
  EXPECT_EQ(decoder.keysReady(), 2u);
}

// Ten times 25 ms would be 250 ms, so the lower bound of a second applies; at 100 ms both rules
// give 1000 ms, and from 101 ms on the multiple decides, with 1010 ms.
TEST(KeyDecoder, APastesSilenceIsTenEscDelaysAndAtLeastASecond) {
  const std::pair<Silence, Silence> cases[] = {{0ms, 1000ms}, {25ms, 1000ms}, {100ms, 1000ms}, {101ms, 1010ms},
                                                {500ms, 5000ms}, {10000ms, 100000ms}};
  for (const auto& [escDelay, silence] : cases) {
    EXPECT_EQ(pasteSilence(escDelay), silence) << escDelay.count();
    KeyDecoder decoder(escDelay);
    decoder.feed("\x1b[200~q");
    EXPECT_EQ(decoder.patience(), silence);
    // One millisecond short leaves the paste open, so the f that follows is dropped with it.
    decoder.quiet(silence - 1ms);
    decoder.feed("f");
    EXPECT_EQ(decoder.keysReady(), 0u) << "still inside the paste";
    // The full silence closes the paste although its end mark never came, and the next f is a key
    // again.
    decoder.quiet(silence);
    decoder.feed("f");
    EXPECT_EQ(decoder.next(), 'f');
  }
}

// Parameters without a final byte, 200000 characters of them, must not yield a key while they keep
// arriving.
TEST(KeyDecoder, AnEndlessSequenceCostsNoMemoryAndEndsAtTheDelay) {
  KeyDecoder decoder(kEscDelay);
  decoder.feed("\x1b[");
  for (int i = 0; i < 100000; ++i) decoder.feed("1;");
  EXPECT_EQ(decoder.keysReady(), 0u);
  decoder.quiet(kEscDelay);
  decoder.feed("q");
  // However long it was, the broken-off sequence comes out as a single 0, and the q typed after it
  // is kept.
  EXPECT_EQ(decoder.next(), 0);
  EXPECT_EQ(decoder.next(), 'q');
  EXPECT_EQ(decoder.next(), std::nullopt);
}

}  // namespace
}  // namespace console
