// Whether the game can be played where it was started, asked before
// anything is touched: the terminal type that TERM names, whose terminfo
// entry is read here once and then taken by the terminal session
// (terminal_session.h), and whether the standard input and output are a
// terminal at all.
#pragma once

#include <optional>
#include <string>
#include <unistd.h>

struct term;  // curses' TERMINAL: one terminfo entry, read into memory

namespace console {

class CheckedTerminal {
 public:
  // Reads the entry of `term` (TERM's value, null when unset) and nothing
  // else. Refused: TERM unset or empty, a type this system does not know,
  // or a terminal that cannot place the cursor (dumb, a printing
  // terminal); the message names TERM.
  explicit CheckedTerminal(const char* term);
  CheckedTerminal(CheckedTerminal&& other) noexcept;
  CheckedTerminal& operator=(CheckedTerminal&& other) noexcept;
  CheckedTerminal(const CheckedTerminal&) = delete;
  CheckedTerminal& operator=(const CheckedTerminal&) = delete;
  ~CheckedTerminal();

  // Why the game cannot run on this terminal, or nothing when it can.
  const std::optional<std::string>& refusal() const { return refusal_; }
  // TERM as it may be printed: control characters made visible (console::visible).
  const std::string& printableName() const { return name_; }
  // For a terminal the game can run on: its entry becomes the one that
  // terminfo's functions (tigetstr, tigetnum, ...) read.
  void makeCurrent() const;

 private:
  ::term* entry_ = nullptr;  // null when refused
  std::string name_;
  std::optional<std::string> refusal_;
};

// Why the game cannot be played on `input` and `output`, or nothing when
// both are a terminal: with either one redirected to a file or a pipe the
// player could neither see the game nor give it keys. The message names
// the one that is not a terminal, or both.
std::optional<std::string> standardStreamsRefusal(int input = STDIN_FILENO, int output = STDOUT_FILENO);

}  // namespace console
