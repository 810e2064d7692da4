// The check of TERM's terminfo entry and of the standard streams.
#include "terminal_check.h"

#include <string_view>
#include <term.h>
#include <utility>

#include "text.h"

namespace console {
namespace {

constexpr std::string_view kNeed = "the game needs a terminal that can place the cursor, such as TERM=xterm-256color";

bool isString(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

bool placesCursor() { return isString(tigetstr("cup")) && tigetflag("hc") <= 0; }

}  // namespace

CheckedTerminal::CheckedTerminal(const char* term) : name_(visible(term == nullptr ? "" : term)) {
  if (term == nullptr || term[0] == '\0') {
    refusal_ = "TERM is empty or not set: " + std::string(kNeed);
    return;
  }
  // Read without disturbing the entry in force; the session makes this one current when it starts.
  TERMINAL* const before = cur_term;
  int found = 0;
  if (setupterm(term, STDOUT_FILENO, &found) != 0) {  // not OK
    set_curterm(before);
    refusal_ = "TERM=" + name_ + " is not a terminal type known here: " + std::string(kNeed);
    return;
  }
  entry_ = cur_term;
  if (!placesCursor()) {
    refusal_ = "TERM=" + name_ + " cannot place the cursor: " + std::string(kNeed);
    del_curterm(entry_);
    entry_ = nullptr;
  }
  set_curterm(before);
}

CheckedTerminal::CheckedTerminal(CheckedTerminal&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr)),
      name_(std::move(other.name_)),
      refusal_(std::move(other.refusal_)) {}

CheckedTerminal& CheckedTerminal::operator=(CheckedTerminal&& other) noexcept {
  if (this != &other) {
    if (entry_ != nullptr) del_curterm(entry_);
    entry_ = std::exchange(other.entry_, nullptr);
    name_ = std::move(other.name_);
    refusal_ = std::move(other.refusal_);
  }
  return *this;
}

// Curses, once started, reads an entry of its own: this one is no longer in use.
CheckedTerminal::~CheckedTerminal() {
  if (entry_ != nullptr) del_curterm(entry_);
}

void CheckedTerminal::makeCurrent() const { set_curterm(entry_); }

std::optional<std::string> standardStreamsRefusal(int input, int output) {
  const bool inputIsTerminal = ::isatty(input) == 1;
  const bool outputIsTerminal = ::isatty(output) == 1;
  if (inputIsTerminal && outputIsTerminal) return std::nullopt;
  std::string which = "the standard input and output are not terminals";
  if (inputIsTerminal) which = "the standard output is not a terminal";
  if (outputIsTerminal) which = "the standard input is not a terminal";
  return which +
         ": the game shows its screens on a terminal and reads its keys from it; "
         "--help, --version and --scores work without one";
}

}  // namespace console
