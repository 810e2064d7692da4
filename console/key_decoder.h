// Turns the bytes a terminal sends into the game's keys. Pure: it is told
// which bytes arrived and how long nothing more came, and it hands out keys
// in the order they were typed.
//
// The game's keys are single bytes below 128: letters, digits, Enter (13),
// Esc (27), and the keys that move through a page (Up, Down, Page Up, Page
// Down, Home, End), which have codes of their own above 255 (console::move).
// Everything else a terminal can send becomes one key 0 ("a key without a
// character") or nothing at all:
//   other arrows and function keys, and keys with a modifier
//                             ESC [ ... final, ESC O final      -> 0
//   Alt combinations          ESC followed at once by a key     -> 0
//   mouse reports             ESC [ M b x y, ESC [ < ... M/m    -> 0
//   bracketed paste           ESC [ 200 ~ ... ESC [ 201 ~       -> nothing
//   UTF-8 characters          a lead byte and its continuations -> 0
//   stray bytes of 128..255                                      -> 0
// A lone Esc is only known as one when nothing followed it within the Esc
// delay (ESCDELAY).
//
// Inside a paste the Esc delay does not count: a paste over a slow link may
// pause for longer, and the rest of it must not arrive as keys. Only a much
// longer silence (pasteSilence: ten times the Esc delay, at least a second)
// ends a paste whose closing marker never came, so that a terminal that lost
// it does not swallow the player's keys for ever; what comes after that
// silence is keys again.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// How long a paste may go quiet before it counts as ended.
std::chrono::milliseconds pasteSilence(std::chrono::milliseconds escDelay);

class KeyDecoder {
 public:
  explicit KeyDecoder(std::chrono::milliseconds escDelay);

  // Bytes as they came from the terminal, in order; one call or many.
  void feed(std::string_view bytes);
  // How long to wait for more bytes before what is pending is taken as it
  // stands: the Esc delay after a begun sequence, the paste silence inside a
  // paste; nothing when nothing is pending (wait for ever).
  std::optional<std::chrono::milliseconds> patience() const;
  // Nothing came for this long since the last bytes. Once that is the
  // patience or more, what is pending is taken as it stands (a lone Esc
  // gives 27, a cut-off sequence gives 0, a paste ends).
  void quiet(std::chrono::milliseconds silence);
  // No byte can come any more: what is pending is taken as it stands.
  void finish();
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

  std::chrono::milliseconds escDelay_;
  State state_ = State::Ground;
  std::string sequence_;     // the parameter bytes of a CSI sequence, or the paste's last bytes
  int remaining_ = 0;        // continuation bytes of UTF-8, or the bytes of an X10 mouse report
  // Keys decoded and not yet taken, from taken_ on. Emptied, not freed, once
  // all are taken, so that the keys of a long run take no new memory.
  std::vector<int> keys_;
  std::size_t taken_ = 0;
};

}  // namespace console
