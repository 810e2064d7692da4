// Number text. The rounding works on the exact decimal expansion of the
// single-precision value, so that half-way cases round up as the game's
// numbers always have, not to even.
#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {
namespace {

constexpr int kSignificant = 7;

// The magnitude rounded half up to 7 significant digits: the digits without
// trailing zeros, and the decimal exponent of the first digit.
struct Rounded {
  std::string digits;
  int exponent = 0;
};

Rounded roundSignificant(double magnitude) {
  // A float has at most 112 significant decimal digits; glibc prints them exactly.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", magnitude);
  const char* e = buffer;
  while (*e != 'e') ++e;
  Rounded r;
  r.exponent = std::atoi(e + 1);
  std::string all;
  for (const char* p = buffer; p != e; ++p) {
    if (*p >= '0' && *p <= '9') all += *p;
  }
  r.digits = all.substr(0, kSignificant);
  if (all[kSignificant] >= '5') {
    int i = kSignificant - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
      ++r.digits[i];
    } else {
      r.digits.insert(r.digits.begin(), '1');
      r.digits.pop_back();
      ++r.exponent;
    }
  }
  while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

std::string plainForm(const Rounded& r) {
  const int length = static_cast<int>(r.digits.size());
  if (r.exponent >= 0) {
    std::string whole = r.digits.substr(0, std::min(length, r.exponent + 1));
    whole.append(static_cast<std::size_t>(std::max(0, r.exponent + 1 - length)), '0');
    if (length <= r.exponent + 1) return whole;
    return whole + "." + r.digits.substr(r.exponent + 1);
  }
  return "." + std::string(static_cast<std::size_t>(-r.exponent - 1), '0') + r.digits;
}

std::string exponentForm(const Rounded& r) {
  std::string out = r.digits.substr(0, 1);
  if (r.digits.size() > 1) out += "." + r.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", r.exponent < 0 ? '-' : '+', std::abs(r.exponent));
  return out + exponent;
}

// A whole number of up to 7 digits, or a fraction whose places after the
// point (leading zeros included) are at most 7, is written plainly.
bool fitsPlainly(const Rounded& r) {
  const int length = static_cast<int>(r.digits.size());
  if (r.exponent >= 0) return r.exponent < kSignificant;
  return -r.exponent - 1 + length <= kSignificant;
}

std::string magnitudeText(double magnitude) {
  if (magnitude == 0) return "0";
  if (std::isinf(magnitude)) return "INF";
  if (std::isnan(magnitude)) return "NAN";
  const Rounded r = roundSignificant(magnitude);
  return fitsPlainly(r) ? plainForm(r) : exponentForm(r);
}

}  // namespace

std::string fileForm(float x) {
  const bool negative = std::signbit(x) && x != 0;
  return (negative ? "-" : "") + magnitudeText(std::fabs(static_cast<double>(x)));
}

std::string screenForm(float x) {
  const bool negative = std::signbit(x) && x != 0;
  return (negative ? "-" : " ") + magnitudeText(std::fabs(static_cast<double>(x))) + " ";
}

}  // namespace console
