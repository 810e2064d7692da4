// Device cookies, against lockout: a browser that has signed in as a name
// carries a cookie that says so, and its sign-ins for that name are
// counted against the cookie alone, not against the name's limit, so that
// a stranger's wrong passwords never lock the player out of the browsers
// they use. A cookie is random (see secret_token.h), kept only as a hash,
// bound to one name, replaced at each sign-in, and forgotten once it has
// carried its share of wrong passwords, so that a stolen one buys no more
// guesses than the name's own limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "clock.h"
#include "database.h"

namespace serve {

class DeviceCookies {
 public:
  static constexpr std::size_t kMaxPerPlayer = 16;

  DeviceCookies(Database& db, WallClock clock, std::chrono::seconds lifetime, int maxFailures);

  // A new cookie for a browser that has just signed in as the player; the
  // one it sent (any player's) is forgotten. The player's oldest goes when
  // they have too many.
  std::string issue(std::string_view playerKey, std::string_view sent);
  // Whether the cookie is a live one of the player with failures left; if
  // so, this attempt is counted against it until `forget` or a new `issue`.
  bool take(std::string_view cookie, std::string_view playerKey);
  void forget(std::string_view cookie);
  void forgetAllOf(std::string_view playerKey);

 private:
  Database& db_;
  WallClock clock_;
  std::chrono::seconds lifetime_;
  int maxFailures_;
};

}  // namespace serve
