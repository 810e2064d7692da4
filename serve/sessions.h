// Signed-in players. A session's token is the cookie's value: a public
// selector that finds the session and a secret validator, both random
// (libsodium). The host keeps only a hash of the validator and compares it
// in constant time, so neither a lookup's timing nor the host's memory
// gives a token away. Sessions live in memory only: a restarted host signs
// everyone out.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "clock.h"

namespace serve {

class Sessions {
 public:
  static constexpr std::size_t kSelectorBytes = 16;
  static constexpr std::size_t kValidatorBytes = 32;
  static constexpr std::size_t kMaxPerPlayer = 8;

  Sessions(Clock clock, std::chrono::seconds lifetime, std::size_t maxSessions);

  // A new session for the player (by name key); its token. The player's
  // oldest session goes when it has too many. Nothing when the host holds
  // as many sessions as it may.
  std::optional<std::string> open(std::string_view playerKey);
  // The player key of a live session, or nothing for anything else.
  std::optional<std::string> check(std::string_view token) const;
  void close(std::string_view token);
  // Drops the sessions that have run out.
  void expire();
  std::size_t size() const { return sessions_.size(); }

  // The token's length: the cookie's value is never longer.
  static std::size_t tokenLength();

 private:
  struct Session {
    std::string playerKey;
    std::array<unsigned char, 32> validatorHash;
    TimePoint opened;
  };
  using Selector = std::string;  // the selector's raw bytes
  struct Parsed {
    Selector selector;
    std::array<unsigned char, kValidatorBytes> validator;
  };
  static std::optional<Parsed> parse(std::string_view token);
  const Session* live(const Parsed& parsed) const;
  void dropOldestOf(const std::string& playerKey);

  Clock clock_;
  std::chrono::seconds lifetime_;
  std::size_t maxSessions_;
  std::map<Selector, Session> sessions_;
};

}  // namespace serve
