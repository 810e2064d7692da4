// The ranks a character holds by its level, from the first to the last: the
// launcher shows them and a character of the last rank may retire in glory;
// the hall of fame records the rank a character ended with.
#pragma once

#include <array>
#include <string_view>

namespace game {

struct Rank {
  float fromLevel;
  std::string_view name;  // at most kLongestRankName characters
};

inline constexpr std::size_t kLongestRankName = 8;

extern const std::array<Rank, 6> kRanks;

// The rank of a level: the last whose first level it has reached; below
// the first rank's level (a level that no character of the game has), the
// first rank.
const Rank& rankOf(float level);
const Rank& lastRank();
bool isLastRank(const Rank& rank);
// The rank after this one, or nothing after the last.
const Rank* nextRank(const Rank& rank);

}  // namespace game
