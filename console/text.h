// Small text and number services both programs use: upper-casing, the
// command line, flooring, the code page 437 characters of the game's texts,
// and text from outside made safe to show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// a to z become A to Z; every other byte stays as it is.
std::string upperCase(std::string_view text);
// The same for one key.
char upperCase(char key);

// The program's arguments joined by single blanks, leading blanks dropped,
// a to z upper-cased, trailing blanks kept.
std::string commandLine(int argc, const char* const* argv);

// The greatest whole number not above x (-2.5 gives -3), stored as a game number.
float floorValue(double x);

// One character of code page 437, as the one-byte text that writeText shows
// as that character (the game's texts are code page 437 bytes).
std::string charFromCode(int code);

// The Unicode character that a code page 437 byte shows on screen. Control
// bytes show as their code page glyphs, never as control characters; byte 0
// shows as a blank.
char32_t cp437ToUnicode(unsigned char byte);

// Text from outside the game (a path, a name, an environment value, what a
// file or a program wrote) as it can be shown on a terminal without the
// terminal acting on it: each C0 control and DEL in caret form (ESC as ^[,
// BEL as ^G, DEL as ^?), each byte of a C1 control (U+0080 to U+009F) and of
// text that is not UTF-8 as \xHH (a lone 0x9b as \x9b); every other
// character stays as it is. Showing it again changes nothing.
std::string visible(std::string_view text);

// Appends the UTF-8 form of a Unicode character, in one append: the
// painter's full frame sends two thousand.
inline void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return;
  }
  char bytes[4];
  std::size_t count = 0;
  if (ch < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (ch >> 6));
  } else if (ch < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (ch >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (ch >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  }
  bytes[count++] = static_cast<char>(0x80 | (ch & 0x3F));
  out.append(bytes, count);
}

}  // namespace console
