// Listing, bounding and removing a player's recordings.
#include "recording_shelf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/stat.h>

namespace serve {
namespace {

// Keeps one player's folder of recordings within a count and a size, using file names as both the
// filter and the order of age. Before a new game, makeRoom makes the folders, takes the sorted
// entries from list, removes from the front and picks an unused name. Single files are reached
// through find, which remove also relies on. No state is held between calls besides the folder and
// the limits, so each call reads the disk afresh.
constexpr std::string_view kSuffix = ".cast";

bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void makeOwnFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make " + folder.string() + ": " + std::strerror(errno));
  }
  // EEXIST says only that the name is taken, so what stands there is looked at. lstat does not
  // follow links: a link to a folder is refused too.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error(folder.string() + " is not a folder");
  }
}

std::string nameAt(std::int64_t wallTime) {
  const std::time_t when = static_cast<std::time_t>(wallTime);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

}  // namespace

bool isRecordingName(std::string_view file) {
  if (!file.ends_with(kSuffix)) return false;
  file.remove_suffix(kSuffix.size());
  // The size is tested first, since file[8] and the substr calls need those 15 characters: eight
  // digits, a dash, six digits.
  if (file.size() < 15 || file[8] != '-' || !digits(file.substr(0, 8)) || !digits(file.substr(9, 6))) return false;
  const std::string_view extra = file.substr(15);
  if (extra.empty()) return true;
  // Accepts "-2" or "-999" but not a bare "-". Three digits at most also keep the std::stoi in
  // list from overflowing.
  return extra.size() >= 2 && extra.size() <= 4 && extra[0] == '-' && digits(extra.substr(1));
}

RecordingShelf::RecordingShelf(const std::filesystem::path& data, std::string_view folderName, RecordingLimits limits)
    : folder_(data / kRecordingsFolder / std::string(folderName)), limits_(limits) {}

std::vector<RecordingEntry> RecordingShelf::list() const {
  std::vector<RecordingEntry> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (!isRecordingName(file)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    entries.push_back({file, static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtime)});
  }
  // The names are times, and a number after the second for the second and
  // later games of that second: their order is the order they were made in.
  const auto order = [](const RecordingEntry& entry) {
    const std::string_view name = std::string_view(entry.file).substr(0, entry.file.size() - kSuffix.size());
    // Compared as a number, "-10" comes after "-9", which plain text order would turn round. A
    // name without a number counts as 1, ahead of "-2".
    const int number = name.size() > 15 ? std::stoi(std::string(name.substr(16))) : 1;
    return std::make_pair(name.substr(0, 15), number);
  };
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
  return entries;
}

RecordingShelf::Room RecordingShelf::makeRoom(std::int64_t wallTime) {
  makeOwnFolder(folder_.parent_path());
  makeOwnFolder(folder_);
  std::vector<RecordingEntry> kept = list();
  std::uint64_t total = 0;
  for (const RecordingEntry& entry : kept) total += entry.bytes;
  std::size_t oldest = 0;
  // Using >= leaves a place for the new recording: with a count of 100 and 100 kept, one goes and
  // 99 stay. Stopping at half the bytes means the subtraction in the returned room cannot wrap,
  // and a limit of 64 MiB leaves the new recording at least 32.
  while (oldest < kept.size() && (kept.size() - oldest >= limits_.count || total > limits_.bytes / 2)) {
    std::error_code ignored;
    std::filesystem::remove(folder_ / kept[oldest].file, ignored);
    total -= kept[oldest].bytes;
    ++oldest;
  }
  std::string name = nameAt(wallTime);
  std::error_code error;
  // Numbers start at 2 because the plain name is the first of its second, and stay below 1000
  // because isRecordingName takes three digits at most.
  for (int n = 2; std::filesystem::exists(folder_ / (name + std::string(kSuffix)), error) && n < 1000; ++n) {
    name = nameAt(wallTime) + "-" + std::to_string(n);
  }
  return {folder_ / (name + std::string(kSuffix)), limits_.bytes - total};
}

std::optional<std::filesystem::path> RecordingShelf::find(std::string_view file) const {
  // The name is checked before it is joined to the folder; the pattern has no slash, so the path
  // stays directly inside.
  if (!isRecordingName(file)) return std::nullopt;
  const std::filesystem::path path = folder_ / std::string(file);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return path;
}

bool RecordingShelf::remove(std::string_view file) {
  const std::optional<std::filesystem::path> path = find(file);
  if (!path) return false;
  std::error_code error;
  return std::filesystem::remove(*path, error) && !error;
}

}  // namespace serve
