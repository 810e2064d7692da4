// What a game adds to its player's hall of fame (SCORES.DAT in the game
// folder), seen as it happens: before each piece of the game's output the
// host looks at the file's identity (one fstatat on the folder, no read),
// and when it has changed, reads it and finds the lines that were not
// there before. So a record is seen with the screen that was showing when
// it was written, before the launcher's next screen. The file is the
// game's: it is opened without following links, only when it is a regular
// file, and read no further than kMaxScoresBytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

inline constexpr std::string_view kScoresFileName = "SCORES.DAT";
inline constexpr std::size_t kMaxScoresBytes = 1 << 20;

// A file's contents, at most `limit` bytes of it: nothing when it is not
// there, not a regular file, or a link. `folder` is an open folder (O_PATH).
std::optional<std::string> readBoundedFile(int folder, std::string_view name, std::size_t limit);

// The lines of a file, their CR LF taken off, blank ones passed over.
std::vector<std::string> linesOf(std::string_view content);

class FameWatch {
 public:
  // Knows the file's lines as they are now; a folder that cannot be opened
  // is never looked at.
  explicit FameWatch(const std::filesystem::path& folder);
  ~FameWatch();
  FameWatch(const FameWatch&) = delete;
  FameWatch& operator=(const FameWatch&) = delete;

  // The lines the file gained since the last look; none when it is as it was.
  std::vector<std::string> newLines();

 private:
  struct Identity {
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const Identity&) const = default;
  };
  std::optional<Identity> identity() const;
  std::map<std::string, int> read() const;

  int folder_ = -1;
  std::optional<Identity> seen_;
  std::map<std::string, int> lines_;  // each line and how often it stands in the file
};

}  // namespace serve
