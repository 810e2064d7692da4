// Turns the bytes a terminal sends into the game's keys. Pure: it is told
// which bytes arrived and whether more followed within the Esc delay, and
// it hands out keys in the order they were typed.
//
// The game's keys are single bytes below 128: letters, digits, Enter (13),
// Esc (27). Everything else a terminal can send becomes one key 0 ("a key
// without a character") or nothing at all:
//   arrows and function keys  ESC [ ... final, ESC O final      -> 0
//   Alt combinations          ESC followed at once by a key     -> 0
//   mouse reports             ESC [ M b x y, ESC [ < ... M/m    -> 0
//   bracketed paste           ESC [ 200 ~ ... ESC [ 201 ~       -> nothing
//   UTF-8 characters          a lead byte and its continuations -> 0
//   stray bytes of 128..255                                      -> 0
// A lone Esc is only known as one when nothing followed it in time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class KeyDecoder {
 public:
  // Bytes as they came from the terminal, in order; one call or many.
  void feed(std::string_view bytes);
  // No more bytes came within the Esc delay: what is pending is taken as it
  // stands (a lone Esc gives 27, a cut-off sequence gives 0).
  void timeout();
  // A sequence is begun and not finished: the caller waits the Esc delay for
  // more bytes, then calls timeout() if none came.
  bool waiting() const { return state_ != State::Ground; }
  // The next key, oldest first.
  std::optional<int> next();
  std::size_t keysReady() const { return keys_.size() - taken_; }

 private:
  enum class State { Ground, Escape, Csi, Ss3, MouseX10, Utf8, Paste };

  void take(unsigned char byte);
  void ground(unsigned char byte);
  void escape(unsigned char byte);
  void csi(unsigned char byte);
  void paste(unsigned char byte);
  void finishCsi(unsigned char final);
  void emit(int key);
  void emitNothingAndRestart() { state_ = State::Ground; sequence_.clear(); }

  State state_ = State::Ground;
  std::string sequence_;     // the parameter bytes of a CSI sequence, or the paste's last bytes
  int remaining_ = 0;        // continuation bytes of UTF-8, or the bytes of an X10 mouse report
  // Keys decoded and not yet taken, from taken_ on. Emptied, not freed, once
  // all are taken, so that the keys of a long run take no new memory.
  std::vector<int> keys_;
  std::size_t taken_ = 0;
};

}  // namespace console
