// Reading every player's hall of fame.
#include "host_hall.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fame_watch.h"

namespace serve {

// The key, the line and the occurrence are joined with newlines before hashing, and the 8 bytes of
// hash become 16 hexadecimal digits. The same line standing twice in a file is hashed with 0 and
// then 1, so the two ids differ. Changing this text or the hash's length changes the id of every
// record.
std::string recordId(std::string_view key, std::string_view line, int occurrence) {
  const std::string text = std::string(key) + "\n" + std::string(line) + "\n" + std::to_string(occurrence);
  unsigned char hash[8];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

const std::vector<HallEntry>& HostHall::of(const std::string& key, const std::string& name) {
  Cached& cached = cache_[key];
  const std::filesystem::path folder = players_ / name;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in the file's place counts as no file. The
  // cached entries are dropped too, so a removed file's records vanish at once.
  if (::lstat((folder / kScoresFileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    cached = {};
    return cached.entries;
  }
  const std::int64_t modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  if (cached.inode == info.st_ino && cached.size == info.st_size && cached.modified == modified) return cached.entries;
  // The mark is the one taken before the reading: a file changed in between shows a different mark
  // on the next call and is read again.
  cached = {info.st_ino, info.st_size, modified, {}};
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return cached.entries;
  const std::optional<std::string> content = readBoundedFile(dir, kScoresFileName, kMaxScoresBytes);
  ::close(dir);
  if (!content) return cached.entries;
  std::map<std::string, int> seen;
  for (const std::string& line : linesOf(*content)) {
    try {
      game::Record record = game::readRecord(line);
      // The count starts at 0 for each distinct line and is raised only once the line has been
      // read as a record.
      cached.entries.push_back({name, key, line, recordId(key, line, seen[line]++), std::move(record)});
    } catch (const std::exception&) {
      // A damaged line is passed over, as the launcher does.
    }
  }
  return cached.entries;
}

std::vector<HallEntry> HostHall::all(const std::vector<std::pair<std::string, std::string>>& players) {
  std::vector<HallEntry> entries;
  for (const auto& [key, name] : players) {
    const std::vector<HallEntry>& own = of(key, name);
    entries.insert(entries.end(), own.begin(), own.end());
  }
  // Stable, so that records ranking equal keep the order of the players and of their files' lines.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HallEntry& a, const HallEntry& b) { return game::ranksAbove(a.record, b.record); });
  return entries;
}

}  // namespace serve
