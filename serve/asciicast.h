// The asciicast v2 format that every game is recorded in: a header line (a
// JSON object with version 2, width, height and timestamp), then one line
// per event, [seconds, "o", text] for the game's output and
// [seconds, "r", "COLSxROWS"] for a resize. Players play these with
// asciinema, in a terminal, or with asciinema-player in a page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace serve {

// The header line, its line end included; `timestamp` in seconds since the epoch.
std::string castHeader(int columns, int rows, std::int64_t timestamp);
// An output event's line: `text` is escaped as JSON (see json_text.h).
std::string castOutput(double seconds, std::string_view text);
std::string castResize(double seconds, int columns, int rows);

// The game's output cut into whole UTF-8 characters: a character that a
// read split is held back until its last bytes come, so that no event ends
// in half a character. Bytes that can never be part of one are passed on
// (and shown as U+FFFD in the event).
class Utf8Stream {
 public:
  // The bytes up to the last whole character; the rest is kept for next time.
  std::string take(std::string_view bytes);
  // What is held back, when no more is coming.
  std::string rest();

 private:
  std::string held_;
};

}  // namespace serve
