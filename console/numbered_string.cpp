// How a string with one number is told apart and formatted.
#include "numbered_string.h"

#include <algorithm>

#include "terminfo_format.h"

namespace console {
namespace {

bool expandWith(std::string_view capability, int parameter, int n, std::string& out) {
  return parameter == 1 ? expandTerminfo(capability, {n}, out) : expandTerminfo(capability, {0, n}, out);
}

constexpr std::string_view kCsi = "\x1b[";

bool decimal(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

void appendDecimal(std::string& out, int n) {
  char text[12];
  int count = 0;
  do {
    text[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += text[--count];
}

// Two sample numbers tell the string's shape: what stands before and after
// the number, and what is added to it (%i adds one). A third checks that the
// number is plain decimal; anything else is expanded each time, its lengths
// measured once here.
NumberedString::NumberedString(std::string_view capability, int parameter)
    : capability_(withoutPadding(capability)), parameter_(parameter) {
  if (capability_.empty()) return;
  std::string a;
  std::string b;
  if (!expandWith(capability_, parameter, 7777, a) || !expandWith(capability_, parameter, 8888, b)) return;
  present_ = true;
  direct_ = learnShape(a, b);
  if (direct_) return;
  for (int n = 0; n <= kLargest; ++n) {
    std::string expanded;
    expandWith(capability_, parameter_, n, expanded);
    const std::size_t bytes = std::min<std::size_t>(expanded.size(), 255);
    expandedCosts_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(bytes);
  }
}

bool NumberedString::learnShape(const std::string& a, const std::string& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const std::string_view numberA = std::string_view(a).substr(head, a.size() - head - tail);
  const std::string_view numberB = std::string_view(b).substr(head, b.size() - head - tail);
  int valueA = 0;
  int valueB = 0;
  if (!decimal(numberA, valueA) || !decimal(numberB, valueB) || valueA - 7777 != valueB - 8888) return false;
  prefix_ = a.substr(0, head);
  suffix_ = a.substr(a.size() - tail);
  offset_ = valueA - 7777;
  if (2 + offset_ < 0) return false;
  std::string check;
  std::string expected = prefix_;
  appendDecimal(expected, 2 + offset_);
  expected += suffix_;
  if (!expandWith(capability_, parameter_, 2, check) || check != expected) return false;
  ecma_ = prefix_ == kCsi && suffix_.size() == 1 && suffix_[0] >= 0x40 && suffix_[0] <= 0x7E;
  return true;
}

void NumberedString::append(std::string& out, int n) const {
  if (!direct_) {
    expandWith(capability_, parameter_, n, out);
    return;
  }
  out += prefix_;
  if (!(ecma_ && shownNumber(n) == 1)) appendDecimal(out, shownNumber(n));
  out += suffix_;
}


}  // namespace console
