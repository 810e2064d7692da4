// The rank table.
#include "ranks.h"

namespace game {

// The last rank is where the fights change: from level 20 a character meets
// the strongest kinds of enemy, and it may leave the game as a victor
// instead. The ranks between follow the first levels of combat's level bands
// (6) and the pace the balance simulation measures.
const std::array<Rank, 6> kRanks = {{
    {1, "NOVICE"},
    {3, "ADEPT"},
    {6, "VETERAN"},
    {10, "CHAMPION"},
    {15, "HERO"},
    {20, "KEEPER"},
}};

const Rank& rankOf(float level) {
  const Rank* held = &kRanks.front();
  for (const Rank& rank : kRanks) {
    if (level >= rank.fromLevel) held = &rank;
  }
  return *held;
}

const Rank& lastRank() { return kRanks.back(); }

bool isLastRank(const Rank& rank) { return &rank == &lastRank(); }

const Rank* nextRank(const Rank& rank) {
  for (std::size_t i = 0; i + 1 < kRanks.size(); ++i) {
    if (&kRanks[i] == &rank) return &kRanks[i + 1];
  }
  return nullptr;
}

}  // namespace game
