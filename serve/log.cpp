// Log lines with the time of day (UTC) in front.
#include "log.h"

#include <cstdio>
#include <ctime>

namespace serve {

void logLine(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  std::fprintf(stderr, "%s zuvav-serve: %.*s\n", stamp, static_cast<int>(text.size()), text.data());
}

}  // namespace serve
