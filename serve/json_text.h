// Text for JSON: every string the host puts in a JSON answer or a
// recording goes through here, so that a name, a file's text or a game's
// bytes can never end a string early, break the document or carry bytes
// that are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace serve {

// Appends `text` as a JSON string, quotes included. Quotes, backslashes and
// control characters are escaped, and so are <, > and & (so that the text
// stays inert should a page ever hold it); a byte that does not belong to a
// whole UTF-8 character becomes U+FFFD.
void appendJsonString(std::string& out, std::string_view text);
std::string jsonString(std::string_view text);

// The length of the whole UTF-8 character at the start of `text`, or 0
// when it does not start with one (a stray byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short).
std::size_t utf8CharacterLength(std::string_view text);

}  // namespace serve
