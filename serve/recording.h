// One game's recording, written as it goes: the asciicast header when the
// game starts, then each piece of its output and each resize as one line,
// each with one write, so that a host that is killed leaves a recording
// that plays up to its last piece. A recording grows no larger than the
// room its player's shelf gave it (see RecordingShelf); past that, the
// rest of the game is not recorded. It lives on its game's relay thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "asciicast.h"
#include "clock.h"

namespace serve {

class Recording {
 public:
  // Makes the file (mode 0600; never an existing file or a link) and writes
  // its header. Throws std::system_error when it cannot be made.
  Recording(const std::filesystem::path& file, int columns, int rows, std::int64_t wallTime, TimePoint now,
            std::uint64_t room);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void output(std::string_view bytes, TimePoint now);
  void resize(int columns, int rows, TimePoint now);
  // Writes what a split character held back; nothing is recorded after.
  void finish(TimePoint now);

  const std::string& fileName() const { return fileName_; }
  // Seconds since the recording began, as its events count them.
  double secondsAt(TimePoint now) const;
  std::uint64_t bytesWritten() const { return written_; }
  // Whether the room ran out (or the disk failed): nothing more is written.
  bool full() const { return stopped_; }

 private:
  void append(const std::string& line);

  int fd_ = -1;
  std::string fileName_;
  TimePoint start_;
  std::uint64_t room_;
  std::uint64_t written_ = 0;
  bool stopped_ = false;
  Utf8Stream text_;
};

}  // namespace serve
