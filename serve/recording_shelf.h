// A player's recordings: DATA/recordings/NAME, one asciicast file per game,
// named by the time it began (20261225-154301.cast), beside the players'
// folders and so outside the reach of every game's sandbox. The shelf is
// bounded by a count and a size: before each new recording the oldest are
// removed until the rest leave room for it (see makeRoom). Only names of
// the shelf's own pattern are ever listed, read or removed, so no name a
// visitor sends can reach another file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

inline constexpr std::string_view kRecordingsFolder = "recordings";

struct RecordingLimits {
  std::size_t count = 100;              // recordings kept per player
  std::uint64_t bytes = 64ULL << 20;    // bytes kept per player, all recordings together
};

struct RecordingEntry {
  std::string file;
  std::uint64_t bytes = 0;
  std::int64_t modified = 0;  // seconds since the epoch
};

class RecordingShelf {
 public:
  RecordingShelf(const std::filesystem::path& data, std::string_view folderName, RecordingLimits limits);

  // The player's recordings, oldest first; none when the folder is missing.
  std::vector<RecordingEntry> list() const;
  // Makes the folder (mode 0700) where missing, removes the oldest
  // recordings until fewer than the count are left and they take at most
  // half the bytes, and returns the name for a recording begun at
  // `wallTime` and the bytes it may grow to. Throws std::runtime_error when
  // the folder cannot be made.
  struct Room {
    std::filesystem::path file;
    std::uint64_t bytes;
  };
  Room makeRoom(std::int64_t wallTime);
  // The recording's path, when `file` is a recording's name and it is there.
  std::optional<std::filesystem::path> find(std::string_view file) const;
  // Removes one; false when there is no such recording.
  bool remove(std::string_view file);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  RecordingLimits limits_;
};

// Whether `file` has the shelf's pattern: YYYYMMDD-HHMMSS.cast, or with -N
// (up to three digits) before the .cast for games begun in the same second.
bool isRecordingName(std::string_view file);

}  // namespace serve
