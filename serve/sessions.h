// Signed-in players, kept in the database so that a restart signs no one
// out. A session's token (see secret_token.h) is the cookie's value; the
// database holds its selector and the hash of its validator only. A
// session lasts a fixed time from its sign-in, and ends at once when the
// player signs out, or the keeper locks or removes the account.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "clock.h"
#include "database.h"

namespace serve {

class Sessions {
 public:
  static constexpr std::size_t kMaxPerPlayer = 8;

  Sessions(Database& db, WallClock clock, std::chrono::seconds lifetime, std::size_t maxSessions);

  // A new session for the player (by name key); its token. The player's
  // oldest session goes when it has too many, and the oldest of all when
  // the host holds as many as it may.
  std::string open(std::string_view playerKey);
  // The player key of a live session of an account that is not locked,
  // or nothing for anything else.
  std::optional<std::string> check(std::string_view token);
  void close(std::string_view token);
  // Ends every session of the player.
  void closeAllOf(std::string_view playerKey);
  std::size_t size();

  // The token's length: the cookie's value is never longer.
  static std::size_t tokenLength();

 private:
  Database& db_;
  WallClock clock_;
  std::chrono::seconds lifetime_;
  std::size_t maxSessions_;
};

}  // namespace serve
