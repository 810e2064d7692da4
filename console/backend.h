// What the console needs from the outside world: a display for the screen
// model, a source of keys and the time of day. The real terminal and the
// headless test front end both implement it.
#pragma once

#include <stdexcept>
#include <string_view>

namespace console {

class Screen;

// Thrown by readKey when no key can come any more: the terminal was closed,
// the input ended, or the game was told to stop (a hang-up or termination
// signal). The program leaves through its one exit path, which saves what
// the moment calls for.
struct InputClosed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Before the program takes the screen, text goes out as plain lines where
  // the terminal's cursor stands (the refusal without the launch token).
  virtual void writePlain(std::string_view utf8, bool lineEnd) = 0;
  // The program takes the whole screen: at the first clear, and again after
  // the terminal was lent to another program. Everything is painted anew.
  virtual void takeScreen() = 0;
  // Shows the model; a display sends only what changed since the last call.
  virtual void present(const Screen& screen) = 0;
  // Waits for one key. The keys that move through a page give their codes
  // of console::move (vocabulary.h); other keys without a character (Left,
  // Right, function keys and the like) give 0. Throws InputClosed when no
  // key can come.
  virtual int readKey(const Screen& screen) = 0;
  // Seconds since midnight, with hundredths.
  virtual float secondsSinceMidnight() = 0;
  // Gives the terminal back as it was found: at the end, and when it is lent
  // to another program (also when it was not taken). Safe to call more than once.
  virtual void releaseScreen() = 0;
};

}  // namespace console
