// The hall of fame of the whole host: the records of every player's
// SCORES.DAT, best first in the launcher's order (game::ranksAbove). The
// files stay the source: each is read again only when its identity has
// changed, at most kMaxScoresBytes of it, and a line that is no record is
// passed over. Each record has an id that names it as long as its line
// stands in its player's file: a hash of the player and the line (and which
// of the same lines it is).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/hall_of_fame_record.h"

namespace serve {

struct HallEntry {
  std::string player;  // the account's name
  std::string key;     // its name key
  std::string line;    // as it stands in SCORES.DAT
  std::string id;      // 16 hexadecimal digits
  game::Record record;
};

class HostHall {
 public:
  explicit HostHall(std::filesystem::path playersFolder) : players_(std::move(playersFolder)) {}

  // Every record of these players (name key, name), best first.
  std::vector<HallEntry> all(const std::vector<std::pair<std::string, std::string>>& players);

 private:
  struct Cached {
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0;
    std::vector<HallEntry> entries;
  };
  const std::vector<HallEntry>& of(const std::string& key, const std::string& name);

  std::filesystem::path players_;
  std::map<std::string, Cached> cache_;
};

std::string recordId(std::string_view key, std::string_view line, int occurrence);

}  // namespace serve
