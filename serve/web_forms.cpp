// Form bodies and cookies.
#include "web_forms.h"

namespace serve {
namespace {

// Gives -1 for anything but a hex digit, which the caller must test before combining two digits:
// 'b' and 'B' both give 11.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Name, token and path go in unescaped, so they must hold no ';'. An empty token with a lifetime
// of 0 gives "name=; Path=/; Max-Age=0" and the rest.
std::string cookieFor(std::string_view name, std::string_view token, std::string_view path, long maxAgeSeconds,
                      bool secure) {
  std::string cookie = std::string(name) + "=" + std::string(token) + "; Path=" + std::string(path) +
                       "; Max-Age=" + std::to_string(maxAgeSeconds) + "; HttpOnly; SameSite=Strict";
  if (secure) cookie += "; Secure";
  return cookie;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsBlank) {
      out += ' ';
    } else if (c == '%') {
      // Two characters must follow the percent sign: "%4" is refused, while "%41" gives 4 * 16 + 1
      // = 65, an 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Splits at '&' and '=' before decoding, so an escaped "%26" or "%3D" stays part of its name or
// value. Empty fields, as in "a=1&&b=2", are skipped.
std::optional<Form> parseForm(std::string_view body) {
  Form form;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (field.empty()) continue;
    // The first '=' divides the field: "a=b=c" is the name "a" with the value "b=c".
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::optional<std::string> name = percentDecoded(field.substr(0, eq), true);
    std::optional<std::string> value = percentDecoded(field.substr(eq + 1), true);
    if (!name || !value) return std::nullopt;
    // Checked before the insertion, so the eighth field is taken and a ninth refuses the whole
    // body.
    if (form.size() == kMaxFormFields) return std::nullopt;
    // Names are compared decoded: "a=1&%61=2" gives "a" twice and is refused.
    if (!form.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
  }
  return form;
}

// The result is a view into `header`, whose text must outlive it. The value is returned as it
// stands, neither unquoted nor decoded.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
  std::optional<std::string_view> found;
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    header = semicolon == std::string_view::npos ? std::string_view{} : header.substr(semicolon + 1);
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
    while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != name) continue;
    if (found) return std::nullopt;  // two cookies of one name: take neither
    found = pair.substr(eq + 1);
  }
  return found;
}

std::string sessionCookie(std::string_view name, std::string_view token, long maxAgeSeconds, bool secure) {
  return cookieFor(name, token, "/", maxAgeSeconds, secure);
}

std::string deviceCookie(std::string_view name, std::string_view token, long maxAgeSeconds, bool secure) {
  return cookieFor(name, token, "/api/signin", maxAgeSeconds, secure);
}

}  // namespace serve
