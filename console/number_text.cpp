// Number text. The rounding works on the exact decimal expansion of the
// single-precision value, so that half-way cases round up as the game's
// numbers always have, not to even.
//
// The panels redraw about twenty numbers before every key, so the text is
// built in a small fixed buffer: the longest, "-1.234568E-45 ", fits the
// string's own inline storage, and no number takes memory from the heap.
// Whole numbers of up to 7 digits, nearly all the game's numbers, need no
// rounding and skip the exact expansion.
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {
namespace {

constexpr int kSignificant = 7;
constexpr double kPlainWholeLimit = 1e7;  // below it a whole number is written as it is

// The magnitude rounded half up to 7 significant digits: the digits without
// trailing zeros, and the decimal exponent of the first digit.
struct Rounded {
  char digits[kSignificant];
  int length = 0;
  int exponent = 0;
};

// Text of at most a few dozen characters, in place.
class Text {
 public:
  void put(char c) { chars_[length_++] = c; }
  void put(const char* text, int count) {
    for (int i = 0; i < count; ++i) put(text[i]);
  }
  void zeros(int count) {
    for (int i = 0; i < count; ++i) put('0');
  }
  std::string str() const { return std::string(chars_, static_cast<std::size_t>(length_)); }

 private:
  char chars_[32];
  int length_ = 0;
};

void dropTrailingZeros(Rounded& r) {
  while (r.length > 1 && r.digits[r.length - 1] == '0') --r.length;
}

// A whole number below 10 million: its own digits, nothing to round.
Rounded wholeDigits(double magnitude) {
  char reversed[kSignificant];
  int count = 0;
  for (long n = static_cast<long>(magnitude); n > 0; n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
  Rounded r;
  for (int i = 0; i < count; ++i) r.digits[i] = reversed[count - 1 - i];
  r.length = count;
  r.exponent = count - 1;
  dropTrailingZeros(r);
  return r;
}

Rounded roundSignificant(double magnitude) {
  // A float has at most 112 significant decimal digits; glibc prints them exactly.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", magnitude);
  const char* e = buffer;
  while (*e != 'e') ++e;
  // The first 8 digits: 7 to keep and the one that decides the rounding.
  char first[kSignificant + 1];
  int count = 0;
  for (const char* p = buffer; p != e && count <= kSignificant; ++p) {
    if (*p >= '0' && *p <= '9') first[count++] = *p;
  }
  Rounded r;
  r.exponent = std::atoi(e + 1);
  for (int i = 0; i < kSignificant; ++i) r.digits[i] = first[i];
  r.length = kSignificant;
  if (first[kSignificant] >= '5') {
    int i = kSignificant - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
      ++r.digits[i];
    } else {
      // 9999999|5 rounds to 10000000: one digit more, the last one dropped.
      for (int k = kSignificant - 1; k > 0; --k) r.digits[k] = r.digits[k - 1];
      r.digits[0] = '1';
      ++r.exponent;
    }
  }
  dropTrailingZeros(r);
  return r;
}

void plainForm(const Rounded& r, Text& out) {
  if (r.exponent >= 0) {
    const int whole = std::min(r.length, r.exponent + 1);
    out.put(r.digits, whole);
    out.zeros(r.exponent + 1 - whole);
    if (r.length <= r.exponent + 1) return;
    out.put('.');
    out.put(r.digits + whole, r.length - whole);
    return;
  }
  out.put('.');
  out.zeros(-r.exponent - 1);
  out.put(r.digits, r.length);
}

void exponentForm(const Rounded& r, Text& out) {
  out.put(r.digits[0]);
  if (r.length > 1) {
    out.put('.');
    out.put(r.digits + 1, r.length - 1);
  }
  char exponent[16];
  const int count = std::snprintf(exponent, sizeof exponent, "E%c%02d", r.exponent < 0 ? '-' : '+', std::abs(r.exponent));
  out.put(exponent, count);
}

// A whole number of up to 7 digits, or a fraction whose places after the
// point (leading zeros included) are at most 7, is written plainly.
bool fitsPlainly(const Rounded& r) {
  if (r.exponent >= 0) return r.exponent < kSignificant;
  return -r.exponent - 1 + r.length <= kSignificant;
}

void magnitudeText(double magnitude, Text& out) {
  if (magnitude == 0) return out.put('0');
  if (std::isinf(magnitude)) return out.put("INF", 3);
  if (std::isnan(magnitude)) return out.put("NAN", 3);
  if (magnitude < kPlainWholeLimit && magnitude == std::floor(magnitude)) return plainForm(wholeDigits(magnitude), out);
  const Rounded r = roundSignificant(magnitude);
  if (fitsPlainly(r)) {
    plainForm(r, out);
  } else {
    exponentForm(r, out);
  }
}

bool isNegative(float x) { return std::signbit(x) && x != 0; }

}  // namespace

std::string fileForm(float x) {
  Text out;
  if (isNegative(x)) out.put('-');
  magnitudeText(std::fabs(static_cast<double>(x)), out);
  return out.str();
}

std::string screenForm(float x) {
  Text out;
  out.put(isNegative(x) ? '-' : ' ');
  magnitudeText(std::fabs(static_cast<double>(x)), out);
  out.put(' ');
  return out.str();
}

}  // namespace console
