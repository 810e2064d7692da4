// How many sign-in attempts an address and a name get, on the web page and
// over ssh alike, counted in the database that both share: an address 30
// wrong ones in 10 minutes, a name 10 from browsers that carry no device
// cookie of it (see device_cookies.h). A right password gives the
// address's attempt back and clears the name's count. And how many
// accounts an address may make.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "clock.h"
#include "database.h"
#include "rate_limit.h"

namespace serve {

inline constexpr int kTriesPerName = 10;
inline constexpr int kTriesPerAddress = 30;
inline constexpr int kTriesPerDevice = 10;
inline constexpr std::chrono::seconds kTriesWindow{10 * 60};
inline constexpr std::size_t kMaxCountedAddresses = 50000;
inline constexpr std::size_t kMaxCountedNames = 100000;
// An address may make 10 accounts an hour (a sign-up of a taken name counts:
// it tells whether the name is taken).
inline constexpr Allowance kSignUpsPerAddress{10, std::chrono::seconds(60 * 60), 50000};

class SignInLimits {
 public:
  SignInLimits(Database& db, WallClock clock);

  // Counts an attempt for the address and, when it could be a player's,
  // the name: false (and nothing counted) when either has none left.
  bool take(std::string_view address, const std::optional<std::string>& nameKey);
  // The password was right.
  void succeeded(std::string_view address, const std::optional<std::string>& nameKey);

 private:
  Database& db_;
  RateLimit perAddress_;
  RateLimit perName_;
};

}  // namespace serve
