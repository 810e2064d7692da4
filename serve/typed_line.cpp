// Lines from the standard input, with echo off where asked.
#include "typed_line.h"

#include <cerrno>
#include <unistd.h>

namespace serve {

// Switches terminal echo off for an object's lifetime and reads one line byte by byte. When the
// input is no terminal, tcgetattr fails, `active_` is false and both constructor and destructor
// leave the settings alone.
NoEcho::NoEcho() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
  if (!active_) return;
  termios quiet = saved_;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

NoEcho::~NoEcho() {
  if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

std::optional<std::string> readTypedLine(std::size_t maxLength, bool& tooLong) {
  std::string line;
  tooLong = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    // A signal during the read is not the end of the input, so the line so far is kept.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n' || c == '\r') return line;
    // Exactly maxLength bytes fit; one more sets `tooLong`, and reading goes on so the rest is not
    // left for the next reader.
    if (line.size() < maxLength) {
      line += c;
    } else {
      tooLong = true;
    }
  }
}

}  // namespace serve
