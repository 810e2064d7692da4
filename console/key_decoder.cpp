// The byte-to-key decoder: a small state machine, one byte at a time.
#include "key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "vocabulary.h"

namespace console {
namespace {

constexpr int kNoCharacter = 0;
constexpr unsigned char kEscByte = kEsc;
// Parameters longer than this belong to no key; the rest is passed over
// unstored, so a flood of them costs no memory.
constexpr std::size_t kMaxParameters = 32;
constexpr std::string_view kPasteStart = "200";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr std::chrono::milliseconds kShortestPasteSilence{1000};
constexpr int kPasteSilencePerEscDelay = 10;

// The moves of a page as terminals send them: a final byte alone (ESC [ A,
// or ESC O A in the keypad's application mode), or a number and a tilde
// (ESC [ 5 ~). Home and End come either way, and as 1 ~ / 4 ~ (the VT220's
// Find and Select) or 7 ~ / 8 ~ (rxvt). A move with a modifier (ESC [ 1 ; 5 A)
// is none of them.
struct FinalMove {
  unsigned char final;
  int key;
};
constexpr std::array<FinalMove, 4> kFinalMoves = {{
    {'A', move::kUp},
    {'B', move::kDown},
    {'H', move::kHome},
    {'F', move::kEnd},
}};
struct TildeMove {
  std::string_view number;
  int key;
};
constexpr std::array<TildeMove, 6> kTildeMoves = {{
    {"5", move::kPageUp},
    {"6", move::kPageDown},
    {"1", move::kHome},
    {"7", move::kHome},
    {"4", move::kEnd},
    {"8", move::kEnd},
}};

int finalMove(unsigned char final) {
  for (const FinalMove& m : kFinalMoves) {
    if (m.final == final) return m.key;
  }
  return kNoCharacter;
}

// The key of a CSI sequence that is no mouse report and no paste marker.
int csiKey(std::string_view parameters, unsigned char final) {
  if (parameters.empty()) return finalMove(final);
  if (final != '~') return kNoCharacter;
  for (const TildeMove& m : kTildeMoves) {
    if (m.number == parameters) return m.key;
  }
  return kNoCharacter;
}

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }
bool isCsiParameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// The continuation bytes a UTF-8 lead byte announces; -1 for a byte that
// cannot start a character.
int continuationsOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

}  // namespace

std::chrono::milliseconds pasteSilence(std::chrono::milliseconds escDelay) {
  return std::max(kShortestPasteSilence, kPasteSilencePerEscDelay * escDelay);
}

KeyDecoder::KeyDecoder(std::chrono::milliseconds escDelay) : escDelay_(escDelay) {}

void KeyDecoder::feed(std::string_view bytes) {
  for (const char byte : bytes) take(static_cast<unsigned char>(byte));
}

std::optional<std::chrono::milliseconds> KeyDecoder::patience() const {
  switch (state_) {
    case State::Ground: return std::nullopt;
    case State::Paste: return pasteSilence(escDelay_);
    default: return escDelay_;
  }
}

void KeyDecoder::quiet(std::chrono::milliseconds silence) {
  const std::optional<std::chrono::milliseconds> wait = patience();
  if (wait && silence >= *wait) finish();
}

void KeyDecoder::finish() {
  switch (state_) {
    case State::Ground: return;
    case State::Escape: emit(kEscByte); break;  // nothing followed: the Esc key
    case State::Csi:
    case State::Ss3:
    case State::Utf8: emit(kNoCharacter); break;  // a key cut short
    case State::MouseX10:
    case State::Paste: break;  // a cut-off report or a paste that went quiet
  }
  emitNothingAndRestart();
}

std::optional<int> KeyDecoder::next() {
  if (taken_ == keys_.size()) return std::nullopt;
  const int key = keys_[taken_++];
  if (taken_ == keys_.size()) {
    keys_.clear();
    taken_ = 0;
  }
  return key;
}

void KeyDecoder::emit(int key) { keys_.push_back(key); }

void KeyDecoder::take(unsigned char byte) {
  switch (state_) {
    case State::Ground: ground(byte); return;
    case State::Escape: escape(byte); return;
    case State::Csi: csi(byte); return;
    case State::Ss3:
      if (isFinal(byte)) {
        // ESC O M: Enter on the keypad; a modifier makes a move no move.
        emit(byte == 'M' ? kEnter : sequence_.empty() ? finalMove(byte) : kNoCharacter);
        emitNothingAndRestart();
      } else if (isCsiParameter(byte)) {
        if (sequence_.size() < kMaxParameters) sequence_ += static_cast<char>(byte);
      } else {
        emit(kNoCharacter);  // broken off by a byte of its own: keep that byte
        emitNothingAndRestart();
        ground(byte);
      }
      return;
    case State::MouseX10:
      if (--remaining_ == 0) emitNothingAndRestart();
      return;
    case State::Utf8:
      if (!isContinuation(byte)) {
        emit(kNoCharacter);  // a broken character, then the byte as itself
        emitNothingAndRestart();
        ground(byte);
      } else if (--remaining_ == 0) {
        emit(kNoCharacter);
        emitNothingAndRestart();
      }
      return;
    case State::Paste: paste(byte); return;
  }
}

void KeyDecoder::ground(unsigned char byte) {
  if (byte == kEscByte) {
    state_ = State::Escape;
    return;
  }
  if (byte < 0x80) {
    emit(byte);
    return;
  }
  remaining_ = continuationsOf(byte);
  if (remaining_ < 0) {
    emit(kNoCharacter);  // a stray byte that starts no character
    return;
  }
  state_ = State::Utf8;
}

void KeyDecoder::escape(unsigned char byte) {
  if (byte == '[') {
    state_ = State::Csi;
    sequence_.clear();
  } else if (byte == 'O') {
    state_ = State::Ss3;
    sequence_.clear();
  } else if (byte == kEscByte) {
    emit(kEscByte);  // Esc pressed twice: the first stands alone, the second waits
  } else if (byte >= 0x80) {
    emitNothingAndRestart();  // Alt with a non-ASCII character: one key 0 for both
    ground(byte);
  } else {
    emit(kNoCharacter);  // Alt and a key: neither an Esc nor the letter
    emitNothingAndRestart();
  }
}

void KeyDecoder::csi(unsigned char byte) {
  if (byte == 'M' && sequence_.empty()) {
    state_ = State::MouseX10;  // ESC [ M and three bytes of button and position
    remaining_ = 3;
  } else if (isCsiParameter(byte)) {
    if (sequence_.size() < kMaxParameters) sequence_ += static_cast<char>(byte);
  } else if (isFinal(byte)) {
    finishCsi(byte);
  } else {
    emit(kNoCharacter);  // broken off by a byte of its own: keep that byte
    emitNothingAndRestart();
    ground(byte);
  }
}

void KeyDecoder::finishCsi(unsigned char final) {
  const bool mouse = sequence_.starts_with('<') && (final == 'M' || final == 'm');
  if (final == '~' && sequence_ == kPasteStart) {
    state_ = State::Paste;
    sequence_.clear();
    return;
  }
  const bool strayPasteEnd = final == '~' && sequence_ == "201";
  if (!mouse && !strayPasteEnd) emit(csiKey(sequence_, final));
  emitNothingAndRestart();
}

// Everything pasted is passed over; only the closing ESC [ 201 ~ is looked
// for, in the last bytes seen.
void KeyDecoder::paste(unsigned char byte) {
  sequence_ += static_cast<char>(byte);
  if (sequence_.size() > kPasteEnd.size()) sequence_.erase(0, sequence_.size() - kPasteEnd.size());
  if (sequence_ == kPasteEnd) emitNothingAndRestart();
}

}  // namespace console
