// The terminal's input side: waits on the key bytes and on the signals'
// wake-up at once, decodes the bytes into keys and tells the terminal front
// end what came. Works on any file descriptor, so tests drive it with a pipe.
#pragma once

#include <chrono>

#include "key_decoder.h"
#include "terminal_settings.h"

namespace console {

struct InputEvent {
  enum class Kind {
    Key,      // `key` holds the key
    Resize,   // the terminal changed size
    Suspend,  // the suspend key (Ctrl-Z) was pressed
    Stop,     // a hang-up, termination or interrupt: `key` holds the signal
    Closed,   // the input ended or failed: no key can come any more
  };
  Kind kind;
  int key = 0;
};

class TerminalInput {
 public:
  explicit TerminalInput(int fd, std::chrono::milliseconds escDelay = TerminalSettings::kDefaultEscDelay)
      : fd_(fd), closed_(fd < 0), decoder_(escDelay) {}

  // Blocks until something comes. A stop outranks everything; a suspend or a
  // size change comes before keys already typed, which wait their turn.
  InputEvent next();

 private:
  bool readBytes();

  int fd_;
  bool closed_;
  KeyDecoder decoder_;
};

}  // namespace console
