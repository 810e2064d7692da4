// Attempts counted per key (an address, a name) in windows of fixed
// length, kept in the database so that every process of the host counts
// alike and the counts outlast a restart: once a key has used its
// attempts it waits for its window to run out; refused attempts are not
// counted, so a window never outlasts the attempts that filled it.
//
// Each kind of key is bounded on its own. A full table forgets the entry
// that arrived first to make room: a flood of new keys cannot shut out a
// newcomer, and it costs an attacker the counts of their own oldest keys.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "clock.h"
#include "database.h"

namespace serve {

struct Allowance {
  int attempts;
  std::chrono::seconds window;
  std::size_t maxKeys;
};

class RateLimit {
 public:
  // `kind` names the counted keys apart from other kinds in the table.
  RateLimit(Database& db, WallClock clock, std::string kind, Allowance allowance);

  // Whether the key has an attempt left.
  bool allows(std::string_view key);
  // Counts an attempt for the key.
  void count(std::string_view key);
  // Both at once: false (and nothing counted) when the key has none left.
  bool take(std::string_view key);
  // Gives the key's last attempt back (one that turned out right).
  void giveBack(std::string_view key);
  // Forgets the key's attempts.
  void clear(std::string_view key);

 private:
  // The attempts used in the key's live window (0 for none).
  int used(std::string_view key, std::int64_t now);
  void makeRoom(std::int64_t now);

  Database& db_;
  WallClock clock_;
  std::string kind_;
  Allowance allowance_;
};

}  // namespace serve
