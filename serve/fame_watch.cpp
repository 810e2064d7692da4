// Seeing new records in a player's SCORES.DAT.
#include "fame_watch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serve {

// Finds the lines a scores file has gained by comparing how often each line stands in it now and
// at the last look. The constructor takes the first identity and counts; newLines reads the file
// again only when the identity differs, then makes the new counts the base for the next look. A
// missing file has no identity and no lines, so once it appears all its lines are new.
std::optional<std::string> readBoundedFile(int folder, std::string_view name, std::size_t limit) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat below then
  // refuses it.
  const int fd = ::openat(folder, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  char buffer[16 * 1024];
  while (content.size() < limit) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
    if (got < 0 && errno == EINTR) continue;
    // A read error ends the loop like the end of the file, and what was read so far is returned.
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

std::vector<std::string> linesOf(std::string_view content) {
  std::vector<std::string> lines;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    // Without a final newline, end is npos and the rest is the last line.
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') != std::string_view::npos) lines.emplace_back(line);
  }
  return lines;
}

FameWatch::FameWatch(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
  seen_ = identity();
  lines_ = read();
}

FameWatch::~FameWatch() {
  if (folder_ >= 0) ::close(folder_);
}

std::optional<FameWatch::Identity> FameWatch::identity() const {
  struct stat info {};
  if (folder_ < 0 || ::fstatat(folder_, kScoresFileName.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return Identity{info.st_ino, info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                                 info.st_mtim.tv_nsec};
}

std::map<std::string, int> FameWatch::read() const {
  std::map<std::string, int> counted;
  if (folder_ < 0) return counted;
  const std::optional<std::string> content = readBoundedFile(folder_, kScoresFileName, kMaxScoresBytes);
  if (!content) return counted;
  for (std::string& line : linesOf(*content)) ++counted[std::move(line)];
  return counted;
}

std::vector<std::string> FameWatch::newLines() {
  const std::optional<Identity> now = identity();
  if (now == seen_) return {};
  // This identity was taken before the read, so a write landing between them makes the next look
  // read again; the other order could miss it.
  seen_ = now;
  std::map<std::string, int> lines = read();
  std::vector<std::string> added;
  for (const auto& [line, count] : lines) {
    const auto before = lines_.find(line);
    const int had = before == lines_.end() ? 0 : before->second;
    // A line that stood once and now stands three times is added twice; a lower count adds
    // nothing.
    for (int i = had; i < count; ++i) added.push_back(line);
  }
  lines_ = std::move(lines);
  return added;
}

}  // namespace serve
