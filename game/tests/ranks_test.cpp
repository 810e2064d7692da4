// The ranks: every level has one, in the order of the table, and the last
// is the one a character retires with in glory.
#include <gtest/gtest.h>

#include "game/ranks.h"

namespace {

TEST(Ranks, EachLevelHoldsTheLastRankItHasReached) {
  const std::pair<float, std::string_view> cases[] = {
      {1, "NOVICE"}, {2, "NOVICE"}, {3, "ADEPT"},   {5, "ADEPT"}, {6, "VETERAN"},
      {9, "VETERAN"}, {10, "CHAMPION"}, {15, "HERO"}, {19, "HERO"}, {20, "KEEPER"}, {99, "KEEPER"},
      {0, "NOVICE"},  {-3, "NOVICE"},   // no character has these: the first rank
  };
  for (const auto& [level, name] : cases) EXPECT_EQ(game::rankOf(level).name, name) << level;
  EXPECT_TRUE(game::isLastRank(game::rankOf(20)));
  EXPECT_FALSE(game::isLastRank(game::rankOf(19)));
}

TEST(Ranks, RiseWithTheLevelAndFitTheirColumn) {
  EXPECT_GE(game::kRanks.size(), 4u);
  EXPECT_EQ(game::kRanks.front().fromLevel, 1);
  for (std::size_t i = 0; i < game::kRanks.size(); ++i) {
    EXPECT_LE(game::kRanks[i].name.size(), game::kLongestRankName);
    if (i > 0) {
      EXPECT_GT(game::kRanks[i].fromLevel, game::kRanks[i - 1].fromLevel);
    }
  }
  EXPECT_EQ(&game::lastRank(), &game::kRanks.back());
  EXPECT_EQ(game::nextRank(game::rankOf(1)), &game::rankOf(3));
  EXPECT_EQ(game::nextRank(game::rankOf(19)), &game::lastRank());
  EXPECT_EQ(game::nextRank(game::lastRank()), nullptr);
}

}  // namespace
