// A terminfo string with one number (cuf, hpa, ech, rep's count, ...): for
// the usual forms ("ESC [ n C", "ESC [ %i n G") formatted directly, without
// the expander, and with the number left out where it is ECMA-48's default
// of 1. What a number costs is known without formatting it, so that the
// painter weighs its plans without touching memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The cost of a string the terminal lacks: no plan takes it.
inline constexpr int kNever = 1 << 28;

inline int decimalDigits(int n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  int count = 3;
  for (n /= 1000; n > 0; n /= 10) ++count;
  return count;
}
void appendDecimal(std::string& out, int n);

class NumberedString {
 public:
  // The numbers whose cost is known: more than the cells of a row or the
  // rows of a screen.
  static constexpr int kLargest = 127;

  NumberedString() = default;
  // `parameter` is how the number is passed: 1 as the only parameter, 2 as
  // the second (rep's count, behind the character).
  NumberedString(std::string_view capability, int parameter);
  bool present() const { return present_; }
  // The bytes of the string for n.
  void append(std::string& out, int n) const;
  // Their count, for 0 <= n <= kLargest; kNever where the string is missing.
  int cost(int n) const {
    if (!present_) return kNever;
    if (!direct_) return expandedCosts_[static_cast<std::size_t>(n)];
    const int number = ecma_ && shownNumber(n) == 1 ? 0 : decimalDigits(shownNumber(n));
    return static_cast<int>(prefix_.size() + suffix_.size()) + number;
  }

 private:
  // Whether the string is prefix, number, suffix, from its expansions a and b.
  bool learnShape(const std::string& a, const std::string& b);
  int shownNumber(int n) const { return n + offset_; }
  bool present_ = false;
  bool direct_ = false;    // prefix, the number (plus offset_), suffix
  bool ecma_ = false;      // "ESC [" ... one final byte: 1 may be left out
  std::string capability_;  // the generic form, expanded each time
  int parameter_ = 1;
  std::string prefix_;
  std::string suffix_;
  int offset_ = 0;
  std::array<std::uint8_t, kLargest + 1> expandedCosts_{};  // the generic form's length for each number
};

}  // namespace console
