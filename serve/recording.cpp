// Writing a game's recording.
#include "recording.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace serve {

// Turns a game's output and resizes into lines appended to one file. The constructor opens the
// file and writes the header, output and resize build an event line, and append does the writing
// and keeps the byte count. The flag stopped_ is set by a spent room, a failed write or finish,
// and is never cleared, so later calls write nothing.
Recording::Recording(const std::filesystem::path& file, int columns, int rows, std::int64_t wallTime, TimePoint now,
                     std::uint64_t room)
    : fileName_(file.filename().string()), start_(now), room_(room) {
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot make the recording " + file.string());
  append(castHeader(columns, rows, wallTime));
}

Recording::~Recording() {
  if (fd_ >= 0) ::close(fd_);
}

double Recording::secondsAt(TimePoint now) const { return std::chrono::duration<double>(now - start_).count(); }

void Recording::append(const std::string& line) {
  if (stopped_) return;
  // The whole line is weighed before its first byte goes out: with a room of 100 and 90 written,
  // 10 bytes still fit and 11 end the recording.
  if (written_ + line.size() > room_) {
    stopped_ = true;
    return;
  }
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t done = ::write(fd_, rest.data(), rest.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A full disk: the recording ends here rather than with half a line more.
      stopped_ = true;
      return;
    }
    // A write may take only part of the line; the loop goes on with what is left.
    rest.remove_prefix(static_cast<std::size_t>(done));
    written_ += static_cast<std::uint64_t>(done);
  }
}

void Recording::output(std::string_view bytes, TimePoint now) {
  const std::string text = text_.take(bytes);
  if (!text.empty()) append(castOutput(secondsAt(now), text));
}

void Recording::resize(int columns, int rows, TimePoint now) { append(castResize(secondsAt(now), columns, rows)); }

void Recording::finish(TimePoint now) {
  const std::string rest = text_.rest();
  if (!rest.empty()) append(castOutput(secondsAt(now), rest));
  stopped_ = true;
}

}  // namespace serve
