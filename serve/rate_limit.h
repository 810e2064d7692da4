// Attempts counted per key (an address, a name) in windows of fixed
// length: once a key has used its attempts, it waits for its window to run
// out. The table is bounded; when it is full of live windows, new keys are
// refused rather than old ones forgotten, so flooding it opens no door.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "clock.h"

namespace serve {

class RateLimit {
 public:
  RateLimit(Clock clock, int attempts, std::chrono::seconds window, std::size_t maxKeys);

  // Counts an attempt for the key; false when the key has none left (the
  // attempt is then not made).
  bool take(std::string_view key);
  // Forgets the key's attempts (after a sign-in that worked, say).
  void clear(std::string_view key);

 private:
  struct Window {
    TimePoint start;
    int used = 0;
  };
  void dropEnded(TimePoint now);

  Clock clock_;
  int attempts_;
  std::chrono::seconds window_;
  std::size_t maxKeys_;
  std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace serve
