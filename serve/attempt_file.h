// Sign-in attempts counted in a file, for sign-ins that each run as a
// process of their own (over ssh): one line per attempt, its time and its
// key, under a lock; lines older than the window are dropped. The file is
// bounded: when it is full of live attempts, every key is refused.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace serve {

class AttemptFile {
 public:
  static constexpr std::size_t kMaxAttempts = 20000;

  AttemptFile(std::filesystem::path file, std::chrono::seconds window);

  // Counts an attempt for each key; false (and nothing counted) when one of
  // them already has `limit` attempts in the window, or the file cannot be
  // used. `now` is seconds since the epoch.
  bool take(std::string_view firstKey, int firstLimit, std::string_view secondKey, int secondLimit, long long now);

 private:
  std::filesystem::path file_;
  std::chrono::seconds window_;
};

}  // namespace serve
