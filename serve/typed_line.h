// Reading a line typed on the standard input, for the ssh sign-in and the
// keeper's password command: byte by byte (nothing past the line is taken
// from whoever comes next), bounded, and with echo off for a password.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <termios.h>

namespace serve {

// Echo off on the standard input while it lives, when that is a terminal;
// back on however the read ends.
class NoEcho {
 public:
  NoEcho();
  ~NoEcho();
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool active_;
};

// A line from the standard input without its line end ("\n" or "\r");
// past `maxLength` the rest is read and dropped and `tooLong` set.
// Nothing when the input ended first.
std::optional<std::string> readTypedLine(std::size_t maxLength, bool& tooLong);

}  // namespace serve
