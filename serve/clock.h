// The host's clock, handed to everything that keeps time so that tests can
// move it by hand.
#pragma once

#include <chrono>
#include <functional>

namespace serve {

using TimePoint = std::chrono::steady_clock::time_point;
using Clock = std::function<TimePoint()>;

inline Clock steadyClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace serve
