// The attempts file, read and rewritten whole under an exclusive lock.
#include "attempt_file.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "console/system_calls.h"

namespace serve {
namespace {

// Limits how often a key may be tried, across processes that share nothing but one file.
// AttemptFile::take locks the file, reads it whole with readAll, lets liveAttempts drop what is
// old or unreadable, counts both keys, and writes the list back with the two new entries. The lock
// is held from before the read until the write is done, so two processes cannot both take the last
// free attempt. A file that cannot be read, or is larger than this bound of 4 MiB, refuses the
// attempt.
constexpr std::size_t kMaxFileBytes = 4 << 20;

struct Attempt {
  long long time;
  std::string key;
};

bool readAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > kMaxFileBytes) return false;
  }
}

// The attempts made after `since`; lines that do not read are dropped.
std::vector<Attempt> liveAttempts(std::string_view text, long long since) {
  std::vector<Attempt> attempts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    long long time = 0;
    const auto [stop, error] = std::from_chars(line.data(), line.data() + tab, time);
    // The number must fill everything before the tab, so "12x" is dropped. With now at 1000 and a
    // window of 600, since is 400: an attempt at 400 is dropped, one at 401 still counts.
    if (error != std::errc{} || stop != line.data() + tab || time <= since) continue;
    attempts.push_back({time, std::string(line.substr(tab + 1))});
  }
  return attempts;
}

int countOf(const std::vector<Attempt>& attempts, std::string_view key) {
  int count = 0;
  for (const Attempt& a : attempts) count += a.key == key ? 1 : 0;
  return count;
}

}  // namespace

AttemptFile::AttemptFile(std::filesystem::path file, std::chrono::seconds window)
    : file_(std::move(file)), window_(window) {}

bool AttemptFile::take(std::string_view firstKey, int firstLimit, std::string_view secondKey, int secondLimit,
                       long long now) {
  const console::FileDescriptor locked(::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  // Waits for another process to finish; the lock goes when the descriptor closes on return.
  if (!locked.valid() || ::flock(locked.get(), LOCK_EX) != 0) return false;
  std::string text;
  if (!readAll(locked.get(), text)) return false;
  std::vector<Attempt> attempts = liveAttempts(text, now - window_.count());
  // Both new entries must fit: 19998 live attempts leave room, 19999 do not. A refused attempt
  // returns before anything is written, so it does not lengthen the wait.
  if (attempts.size() + 2 > kMaxAttempts || countOf(attempts, firstKey) >= firstLimit ||
      countOf(attempts, secondKey) >= secondLimit) {
    return false;
  }
  attempts.push_back({now, std::string(firstKey)});
  attempts.push_back({now, std::string(secondKey)});
  std::string out;
  for (const Attempt& a : attempts) out += std::to_string(a.time) + '\t' + a.key + '\n';
  // Reading left the offset at the old end. Without the seek, the new text would start there,
  // behind a gap of zero bytes.
  return ::ftruncate(locked.get(), 0) == 0 && ::lseek(locked.get(), 0, SEEK_SET) == 0 &&
         console::writeAll(locked.get(), out);
}

}  // namespace serve
