// The screen each record of the hall of fame was written under, kept in the
// database by the player and the record's line (schema version 2). At most
// kMaxRecords are kept for a player, the oldest forgotten first, as
// SCORES.DAT keeps no more lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database.h"

namespace serve {

struct FameScreen {
  std::string screen;  // the rows, one a line
  std::string recording;
  double seconds = 0;
  std::int64_t seen = 0;  // seconds since the epoch
};

class FameScreens {
 public:
  explicit FameScreens(Database& db) : db_(db) {}
  void keep(std::string_view key, std::string_view line, const FameScreen& screen);
  std::optional<FameScreen> find(std::string_view key, std::string_view line);

 private:
  Database& db_;
};

}  // namespace serve
