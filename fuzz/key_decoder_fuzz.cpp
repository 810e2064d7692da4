// Fuzz target: the key decoder on any bytes and silences. The first byte is
// the Esc delay in milliseconds; in the rest, 0xFF followed by n is a
// silence of n x 16 ms (up to about 4 s, past the longest paste silence),
// 0xFF 0xFF is the byte 0xFF itself, and every other byte is a byte from
// the terminal. Whatever comes, the decoder invents no key:
//   - every key is one of the game's (0 to 127, or a move of a page);
//   - the keys, in order, are accounted for by the bytes, in order, each byte
//     for one key at most: a key 1..127 by that very byte (Enter also by the
//     M of the keypad's ESC O M), a move by the ESC that began it, a key 0 by
//     a byte that can begin something without a character (NUL, ESC, or a
//     byte of 128 or more);
//   - typing without escapes comes out as itself: plain bytes fed while
//     nothing is pending are exactly the keys they give;
//   - a silence shorter than the patience changes nothing, one as long
//     leaves nothing pending, and so does the end of the input;
//   - the same bytes fed one at a time give the same keys at every silence.
// A crash, a sanitizer report or a hang (libFuzzer's -timeout) fails too.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/vocabulary.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kMarker = 0xFF;
constexpr int kSilenceStepMs = 16;
constexpr unsigned char kEscByte = 27;

void check(bool holds) {
  if (!holds) std::abort();
}

bool plain(unsigned char byte) { return byte < 0x80 && byte != kEscByte; }

// The bytes seen so far and the keys they have been asked to account for.
class Accounting {
 public:
  void saw(std::string_view bytes) { bytes_.append(bytes); }

  void gave(int key) {
    check((key >= 0 && key <= 127) || console::move::isMove(key));
    while (next_ < bytes_.size() && !accountsFor(static_cast<unsigned char>(bytes_[next_]), key)) ++next_;
    check(next_ < bytes_.size());  // no byte left that could have given it: invented
    ++next_;
  }

 private:
  // Matching each key to the earliest byte that can give it is enough: if
  // any assignment in order exists, this one does.
  static bool accountsFor(unsigned char byte, int key) {
    if (key == 0) return byte == 0 || byte == kEscByte || byte >= 0x80;
    if (console::move::isMove(key)) return byte == kEscByte;
    return byte == key || (key == 13 && byte == 'M');
  }

  std::string bytes_;
  std::size_t next_ = 0;
};

std::vector<int> drain(console::KeyDecoder& decoder) {
  std::vector<int> keys;
  const std::size_t ready = decoder.keysReady();
  while (const std::optional<int> key = decoder.next()) keys.push_back(*key);
  check(keys.size() == ready);
  check(decoder.keysReady() == 0);
  return keys;
}

// The decoder as the game drives it (whole reads), with the checks that need
// no second decoder; it keeps every key it gave.
class Driven {
 public:
  explicit Driven(milliseconds escDelay) : escDelay_(escDelay), decoder_(escDelay) {}

  void feed(std::string_view bytes) {
    if (!decoder_.patience()) {
      // Nothing pending: the plain bytes in front are keys as they are.
      std::size_t run = 0;
      while (run < bytes.size() && plain(static_cast<unsigned char>(bytes[run]))) ++run;
      decoder_.feed(bytes.substr(0, run));
      check(take() == std::vector<int>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(run)));
      bytes.remove_prefix(run);
    }
    decoder_.feed(bytes);
    take();
    checkPatience();
  }

  void quiet(milliseconds silence) {
    const std::optional<milliseconds> patience = decoder_.patience();
    decoder_.quiet(silence);
    const std::size_t ready = decoder_.keysReady();
    if (!patience || silence < *patience) {
      check(ready == 0);
      check(decoder_.patience() == patience);
    } else {
      check(!decoder_.patience());
    }
    take();
  }

  void finish() {
    decoder_.finish();
    take();
    check(!decoder_.patience());
  }

  void saw(std::string_view bytes) { accounting_.saw(bytes); }
  const std::vector<int>& keys() const { return keys_; }

 private:
  std::vector<int> take() {
    std::vector<int> keys = drain(decoder_);
    for (const int key : keys) accounting_.gave(key);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    return keys;
  }

  // Nothing pending, a begun sequence, or a paste: no other wait.
  void checkPatience() const {
    const std::optional<milliseconds> patience = decoder_.patience();
    check(!patience || *patience == escDelay_ || *patience == console::pasteSilence(escDelay_));
  }

  milliseconds escDelay_;
  console::KeyDecoder decoder_;
  Accounting accounting_;
  std::vector<int> keys_;
};

// The same bytes one at a time, compared at every silence.
class OneByOne {
 public:
  explicit OneByOne(milliseconds escDelay) : decoder_(escDelay) {}
  void feed(std::string_view bytes) {
    for (const char byte : bytes) {
      decoder_.feed(std::string_view(&byte, 1));
      append();
    }
  }
  void quiet(milliseconds silence) {
    decoder_.quiet(silence);
    append();
  }
  void finish() {
    decoder_.finish();
    append();
  }
  const std::vector<int>& keys() const { return keys_; }

 private:
  void append() {
    const std::vector<int> keys = drain(decoder_);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }

  console::KeyDecoder decoder_;
  std::vector<int> keys_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const milliseconds escDelay{data[0]};
  Driven driven(escDelay);
  OneByOne oneByOne(escDelay);

  std::string bytes;  // the bytes since the last silence: one read
  const auto feedBytes = [&] {
    driven.saw(bytes);
    driven.feed(bytes);
    oneByOne.feed(bytes);
    bytes.clear();
  };
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] != kMarker || i + 1 == size) {
      bytes += static_cast<char>(data[i]);
      continue;
    }
    const std::uint8_t argument = data[++i];
    if (argument == kMarker) {
      bytes += static_cast<char>(kMarker);
      continue;
    }
    feedBytes();
    const milliseconds silence{argument * kSilenceStepMs};
    driven.quiet(silence);
    oneByOne.quiet(silence);
    check(driven.keys() == oneByOne.keys());
  }
  feedBytes();
  driven.finish();
  oneByOne.finish();
  check(driven.keys() == oneByOne.keys());
  return 0;
}
