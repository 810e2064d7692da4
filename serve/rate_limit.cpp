// Fixed-window attempt counters.
#include "rate_limit.h"

namespace serve {

RateLimit::RateLimit(Clock clock, int attempts, std::chrono::seconds window, std::size_t maxKeys)
    : clock_(std::move(clock)), attempts_(attempts), window_(window), maxKeys_(maxKeys) {}

void RateLimit::dropEnded(TimePoint now) {
  std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
}

bool RateLimit::take(std::string_view key) {
  const TimePoint now = clock_();
  auto found = windows_.find(key);
  if (found != windows_.end() && now - found->second.start >= window_) {
    windows_.erase(found);
    found = windows_.end();
  }
  if (found == windows_.end()) {
    if (windows_.size() >= maxKeys_) dropEnded(now);
    if (windows_.size() >= maxKeys_) return false;
    found = windows_.emplace(std::string(key), Window{now, 0}).first;
  }
  if (found->second.used >= attempts_) return false;
  ++found->second.used;
  return true;
}

void RateLimit::clear(std::string_view key) {
  const auto found = windows_.find(key);
  if (found != windows_.end()) windows_.erase(found);
}

}  // namespace serve
