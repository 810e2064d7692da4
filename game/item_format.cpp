// The item reader, which takes texts quoted or not and numbers in decimal
// text with or without an exponent, and the writer, which quotes every text
// and writes numbers in their file form.
#include "item_format.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>

#include "console/files.h"
#include "console/number_text.h"
#include "console/text.h"

namespace game {
namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Removes one line end (CR LF, a lone LF or a lone CR) from the front.
void dropLineEnd(std::string_view& rest) {
  if (rest.starts_with("\r\n")) {
    rest.remove_prefix(2);
  } else if (!rest.empty() && isLineEnd(rest.front())) {
    rest.remove_prefix(1);
  }
}

void dropBlanks(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
}

// Shows a bad item in a message without sending its bytes raw to the
// terminal: its first bytes, control characters made visible.
std::string printable(std::string_view text) {
  constexpr std::size_t kShown = 20;
  std::string out = console::visible(text.substr(0, kShown));
  if (text.size() > kShown) out += "...";
  return out;
}

bool isDecimalText(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == 'E' || token[i] == 'e' || token[i] == 'D' || token[i] == 'd')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == token.size();
}

// The C locale, whatever the program's own: a file's decimal point is always '.'.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// Whether the digits before the exponent hold anything but zeros.
bool hasNonZeroDigit(std::string_view token) {
  for (const char c : token) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// The single-precision number nearest the decimal text (ties to even), or
// nothing where it lies beyond the largest one or is so small that it
// would read as zero; a value among the smallest numbers, whose precision
// is less than full, reads as the nearest of them. Takes decimal text only
// (isDecimalText). The C library's own conversion, exact for any length of
// text, rather than the C++ one, which would bring the maths library into
// the programs' start for its rounding-mode calls.
std::optional<float> decimalValue(std::string_view token) {
  std::string normal(token);
  for (char& c : normal) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  char* end = nullptr;
  const float value = strtof_l(normal.c_str(), &end, cLocale());
  const bool whole = end == normal.c_str() + normal.size();
  if (!whole || !std::isfinite(value) || (value == 0 && hasNonZeroDigit(token))) return std::nullopt;
  return value;
}

}  // namespace

std::string ItemReader::itemLabel() const { return "item " + std::to_string(items_); }

bool ItemReader::atEnd() const {
  for (const char c : rest_) {
    if (c != ' ' && !isLineEnd(c)) return false;
  }
  return true;
}

void ItemReader::startItem() {
  ++items_;
  while (!rest_.empty() && (rest_.front() == ' ' || isLineEnd(rest_.front()))) rest_.remove_prefix(1);
  if (rest_.empty()) throw console::FatalError("Input past end of file", file_, itemLabel());
}

// After an item: blanks, then its comma or line end. After a text, anything
// else up to the next comma or line end belongs to no item and is passed
// over; after a number, a blank was enough to end it and the next item may
// start right there.
void ItemReader::endItem(bool passOverRest) {
  dropBlanks(rest_);
  if (passOverRest) {
    while (!rest_.empty() && rest_.front() != ',' && !isLineEnd(rest_.front())) rest_.remove_prefix(1);
  }
  if (!rest_.empty() && rest_.front() == ',') {
    rest_.remove_prefix(1);
  } else {
    dropLineEnd(rest_);
  }
}

std::string ItemReader::text() {
  startItem();
  std::string out;
  if (rest_.front() == '"') {
    rest_.remove_prefix(1);
    // An unclosed quote ends at the line end.
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != '"' && !isLineEnd(rest_[end])) ++end;
    out = rest_.substr(0, end);
    rest_.remove_prefix(end);
    if (!rest_.empty() && rest_.front() == '"') rest_.remove_prefix(1);
  } else {
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != ',' && !isLineEnd(rest_[end])) ++end;
    std::string_view raw = rest_.substr(0, end);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    out = raw;
    rest_.remove_prefix(end);
  }
  if (out.size() > kMaxTextLength) throw console::FatalError("Text too long", file_, itemLabel());
  endItem(true);
  return out;
}

float ItemReader::number() {
  startItem();
  std::size_t end = 0;
  while (end < rest_.size() && rest_[end] != ',' && rest_[end] != ' ' && !isLineEnd(rest_[end])) ++end;
  const std::string_view token = rest_.substr(0, end);
  rest_.remove_prefix(end);
  if (!isDecimalText(token)) {
    throw console::FatalError("Bad number", file_, itemLabel() + " \"" + printable(token) + "\"");
  }
  const std::optional<float> value = decimalValue(token);
  if (!value) {
    throw console::FatalError("Number out of range", file_, itemLabel() + " \"" + printable(token) + "\"");
  }
  endItem(false);
  return *value;
}

void ItemWriter::separate() {
  if (lineStarted_) content_ += ',';
  lineStarted_ = true;
}

ItemWriter& ItemWriter::text(std::string_view text) {
  separate();
  content_ += '"';
  for (const char c : text) {
    if (c == '"') {
      content_ += '\'';
    } else if (isLineEnd(c)) {
      content_ += ' ';
    } else {
      content_ += c;
    }
  }
  content_ += '"';
  return *this;
}

ItemWriter& ItemWriter::number(float x) {
  separate();
  content_ += console::fileForm(x);
  return *this;
}

ItemWriter& ItemWriter::endLine() {
  content_ += "\r\n";
  lineStarted_ = false;
  return *this;
}

}  // namespace game
