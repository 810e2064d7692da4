// Reading --watch.
#include "watch_policy.h"

namespace serve {

// Only these exact lowercase words match: "Public" or an empty text gives nothing, not the
// default.
std::optional<WatchPolicy> parseWatchPolicy(std::string_view text) {
  if (text == "public") return WatchPolicy::Public;
  if (text == "players") return WatchPolicy::Players;
  if (text == "off") return WatchPolicy::Off;
  return std::nullopt;
}

}  // namespace serve
