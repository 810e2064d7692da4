// A stack machine over the capability string, one "%" operation at a time.
// Conditionals are run by skipping: a false "%t" skips to its "%e" or
// "%;", and reaching "%e" after a taken branch skips to the "%;".
#include "terminfo_format.h"

#include <array>
#include <cstdio>

namespace console {
namespace {

// Expands a capability string in one pass from left to right: plain characters are copied out,
// while operations work on a small stack of integers and push or print their results. Parameters,
// variables and stack belong to one Expansion, so nothing carries over from one call to the next.
// expandTerminfo runs it and cuts the output back on failure; withoutPadding merely drops the
// delays and leaves the operations as they stand.
constexpr std::size_t kMaxStack = 32;

class Expansion {
 public:
  Expansion(std::string_view capability, std::initializer_list<int> parameters, std::string& out)
      : text_(capability), out_(out) {
    std::size_t i = 0;
    for (const int parameter : parameters) {
      // Parameters past the ninth are dropped, and those not given stay 0.
      if (i < parameters_.size()) parameters_[i++] = parameter;
    }
  }

  bool run() {
    while (at_ < text_.size()) {
      if (skipPadding()) continue;
      const char c = text_[at_++];
      if (c != '%') {
        out_ += c;
        continue;
      }
      // A "%" as the last character has no operation to name, so the string counts as malformed.
      if (at_ >= text_.size() || !operation(text_[at_++])) return false;
    }
    return true;
  }

 private:
  // "$<5>", "$<2*/>": a delay in milliseconds, not sent.
  bool skipPadding() {
    if (text_[at_] != '$' || at_ + 1 >= text_.size() || text_[at_ + 1] != '<') return false;
    const std::size_t end = text_.find('>', at_);
    // A "$<" that is never closed is no padding: its characters are sent as ordinary text.
    if (end == std::string_view::npos) return false;
    at_ = end + 1;
    return true;
  }

  void push(int value) {
    // A push on a full stack is dropped and a pop from an empty one gives 0, so an unbalanced
    // string cannot index outside the array.
    if (depth_ < stack_.size()) stack_[depth_++] = value;
  }
  int pop() { return depth_ == 0 ? 0 : stack_[--depth_]; }

  char next() { return at_ < text_.size() ? text_[at_++] : '\0'; }

  bool operation(char op) {
    switch (op) {
      case '%': out_ += '%'; return true;
      case 'c': out_ += static_cast<char>(pop()); return true;
      case 'p': {
        const char digit = next();
        if (digit < '1' || digit > '9') return false;
        push(parameters_[static_cast<std::size_t>(digit - '1')]);
        return true;
      }
      case 'P':
      case 'g': return variable(op == 'P', next());
      case '\'': {
        const char constant = next();
        if (next() != '\'') return false;
        // Going through unsigned char keeps a constant above 127 positive where char is signed.
        push(static_cast<unsigned char>(constant));
        return true;
      }
      case '{': return integerConstant();
      case 'i':
        // Changes the parameters themselves, so it must come before the "%p" that reads them: with
        // row 4 and column 9, "\x1b[%i%p1%d;%p2%dH" becomes "\x1b[5;10H".
        ++parameters_[0];
        ++parameters_[1];
        return true;
      case '!': push(!pop()); return true;
      case '~': push(~pop()); return true;
      case '?':
      case ';': return true;
      case 't':
        // A true condition simply runs on into its branch. A false one resumes after the matching
        // "%e", where the next condition of an else-if chain may stand.
        if (pop() == 0) skipBranch(true);
        return true;
      case 'e': skipBranch(false); return true;
      case 's':
      case 'l': return false;  // string parameters: none of ours
      default: break;
    }
    // Operators are tried before formats, so "%+" and "%-" are arithmetic; as printf flags they
    // need the colon, as in "%:-5d".
    if (binary(op)) return true;
    return printed(op);
  }

  bool variable(bool set, char name) {
    int* slot = nullptr;
    if (name >= 'a' && name <= 'z') slot = &dynamic_[static_cast<std::size_t>(name - 'a')];
    if (name >= 'A' && name <= 'Z') slot = &static_[static_cast<std::size_t>(name - 'A')];
    if (slot == nullptr) return false;
    if (set) {
      *slot = pop();
    } else {
      push(*slot);
    }
    return true;
  }

  bool integerConstant() {
    bool negative = false;
    if (at_ < text_.size() && text_[at_] == '-') {
      negative = true;
      ++at_;
    }
    int value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') value = value * 10 + (text_[at_++] - '0');
    if (next() != '}') return false;
    push(negative ? -value : value);
    return true;
  }

  // The second operand is on top: "%p1%p2%-" is p1 - p2.
  bool binary(char op) {
    static constexpr std::string_view kBinary = "+-*/m&|^=<>AO";
    if (kBinary.find(op) == std::string_view::npos) return false;
    const int b = pop();
    const int a = pop();
    switch (op) {
      case '+': push(a + b); break;
      case '-': push(a - b); break;
      case '*': push(a * b); break;
      // Division by zero gives 0 here, and so does the remainder below, instead of stopping the
      // program.
      case '/': push(b == 0 ? 0 : a / b); break;
      case 'm': push(b == 0 ? 0 : a % b); break;
      case '&': push(a & b); break;
      case '|': push(a | b); break;
      case '^': push(a ^ b); break;
      case '=': push(a == b); break;
      case '<': push(a < b); break;
      case '>': push(a > b); break;
      case 'A': push(a != 0 && b != 0); break;
      case 'O': push(a != 0 || b != 0); break;
      default: break;
    }
    return true;
  }

  // %[[:]flags][width[.precision]][doxX], as printf has them.
  bool printed(char first) {
    std::string format = "%";
    char c = first;
    if (c == ':') c = next();
    while (c == '-' || c == '+' || c == '#' || c == ' ') {
      format += c;
      c = next();
    }
    while ((c >= '0' && c <= '9') || c == '.') {
      format += c;
      c = next();
    }
    if (c != 'd' && c != 'o' && c != 'x' && c != 'X') return false;
    format += c;
    char buffer[64];
    // The format holds nothing but flags, digits, dots and one integer conversion, so the single
    // int popped here is the argument it needs. "%03d" with 7 on the stack prints "007".
    const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), pop());
    if (length < 0) return false;
    // snprintf returns the length the full text would have, which a large width can push past the
    // buffer: for a width of 100 it returns 100, and the 63 characters really written are
    // appended.
    out_.append(buffer, static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length) : sizeof buffer - 1);
    return true;
  }

  // Passes over the rest of a branch: to the "%e" or "%;" of this level
  // for a condition that failed (`toElse`), else to its "%;".
  void skipBranch(bool toElse) {
    // Counts the conditionals opened inside the skipped part, so that their "%e" and "%;" are not
    // mistaken for those of this level.
    int level = 0;
    while (at_ < text_.size()) {
      if (text_[at_++] != '%' || at_ >= text_.size()) continue;
      const char op = text_[at_++];
      if (op == '\'') {
        at_ += 2;  // a character constant may be any character, '%' too
      } else if (op == '?') {
        ++level;
      } else if (op == ';') {
        if (level-- == 0) return;
      } else if (op == 'e' && level == 0 && toElse) {
        return;
      }
    }
  }

  std::string_view text_;
  std::string& out_;
  std::size_t at_ = 0;
  std::array<int, 9> parameters_{};
  std::array<int, 26> dynamic_{};
  std::array<int, 26> static_{};
  std::array<int, kMaxStack> stack_{};
  // The number of values on the stack; the top one is at depth_ - 1.
  std::size_t depth_ = 0;
};

}  // namespace

bool expandTerminfo(std::string_view capability, std::initializer_list<int> parameters, std::string& out) {
  // The expansion appends to `out` as it goes, so a failure half way has already added text; this
  // length is where to cut it off.
  const std::size_t before = out.size();
  if (Expansion(capability, parameters, out).run()) return true;
  out.resize(before);
  return false;
}

std::string withoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      const std::size_t end = capability.find('>', i);
      if (end != std::string_view::npos) {
        // Stops on the ">", which the loop's own increment then passes.
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

}  // namespace console
