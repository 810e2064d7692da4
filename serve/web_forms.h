// What a browser sends besides keys: form bodies
// (application/x-www-form-urlencoded) and cookies. Everything here is read
// from hostile text; any doubt is a refusal.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace serve {

using Form = std::map<std::string, std::string, std::less<>>;

// Text with its percent escapes decoded, and "+" as a blank where
// `plusIsBlank` (a form's fields; not a path's segments). Nothing for a bad
// escape.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsBlank);

// The fields of a form body. Nothing for a malformed body: a bad percent
// escape, a field without '=', a field given twice, more than kMaxFields.
inline constexpr std::size_t kMaxFormFields = 8;
std::optional<Form> parseForm(std::string_view body);

// The value of the named cookie in a Cookie header, or nothing (also when
// it is given twice).
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

// The Set-Cookie value for a session token: HttpOnly, SameSite=Strict,
// Path=/, and Secure when the host is reached over TLS. An empty token with
// no lifetime removes the cookie.
std::string sessionCookie(std::string_view name, std::string_view token, long maxAgeSeconds, bool secure);

// The Set-Cookie value for a device cookie: the same, but sent back only
// to the sign-in form (Path=/api/signin).
std::string deviceCookie(std::string_view name, std::string_view token, long maxAgeSeconds, bool secure);

}  // namespace serve
