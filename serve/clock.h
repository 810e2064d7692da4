// The host's clocks, handed to everything that keeps time so that tests can
// move them by hand: the steady clock for what lasts only while the host
// runs, the wall clock (seconds since the epoch) for what the database
// keeps across restarts and shares with other processes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace serve {

using TimePoint = std::chrono::steady_clock::time_point;
using Clock = std::function<TimePoint()>;

inline Clock steadyClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

using WallClock = std::function<std::int64_t()>;

inline WallClock systemClock() {
  return [] {
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
}

}  // namespace serve
