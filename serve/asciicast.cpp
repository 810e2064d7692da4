// Writing asciicast v2 lines.
#include "asciicast.h"

#include <cstdio>
#include <utility>

#include "json_text.h"

namespace serve {
namespace {

// Seconds with microseconds, as asciinema writes them.
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value < 0 ? 0.0 : value);
  return text;
}

std::string event(double at, std::string_view kind, std::string_view data) {
  std::string line = "[" + seconds(at) + ", \"" + std::string(kind) + "\", ";
  appendJsonString(line, data);
  line += "]\n";
  return line;
}

// How many bytes a character starting with `lead` has; 0 when it is no lead byte.
std::size_t expectedLength(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// Where the character cut short at the end of `bytes` starts: it could
// still become whole with more bytes. npos when there is none.
std::size_t cutCharacter(std::string_view bytes) {
  const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
  for (std::size_t start = bytes.size(); start-- > from;) {
    const auto byte = static_cast<unsigned char>(bytes[start]);
    if (byte < 0x80 || byte >= 0xc0) {
      const std::size_t wanted = expectedLength(byte);
      const std::size_t have = bytes.size() - start;
      if (wanted <= have) return std::string_view::npos;
      // Completed with continuation bytes, would it be a character?
      std::string trial(bytes.substr(start));
      while (trial.size() < wanted) trial += '\x80';
      // The smallest continuation may be out of range for the lead (E0, F0): try the largest too.
      std::string high(bytes.substr(start));
      while (high.size() < wanted) high += '\xbf';
      return utf8CharacterLength(trial) == wanted || utf8CharacterLength(high) == wanted ? start
                                                                                          : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string castHeader(int columns, int rows, std::int64_t timestamp) {
  return "{\"version\": 2, \"width\": " + std::to_string(columns) + ", \"height\": " + std::to_string(rows) +
         ", \"timestamp\": " + std::to_string(timestamp) + ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
}

std::string castOutput(double at, std::string_view text) { return event(at, "o", text); }

std::string castResize(double at, int columns, int rows) {
  return event(at, "r", std::to_string(columns) + "x" + std::to_string(rows));
}

std::string Utf8Stream::take(std::string_view bytes) {
  std::string all = std::move(held_);
  all.append(bytes);
  held_.clear();
  const std::size_t cut = cutCharacter(all);
  if (cut != std::string_view::npos) {
    held_ = all.substr(cut);
    all.resize(cut);
  }
  return all;
}

std::string Utf8Stream::rest() { return std::exchange(held_, {}); }

}  // namespace serve
