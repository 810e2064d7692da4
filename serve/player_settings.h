// What a player sets for their own account: for now, whether others may
// watch their game. Kept in the accounts' table (schema version 2).
#pragma once

#include <string_view>

#include "database.h"

namespace serve {

class PlayerSettings {
 public:
  explicit PlayerSettings(Database& db) : db_(db) {}
  bool refusesWatchers(std::string_view key);
  // False when there is no such account.
  bool setRefusesWatchers(std::string_view key, bool refuses);

 private:
  Database& db_;
};

}  // namespace serve
