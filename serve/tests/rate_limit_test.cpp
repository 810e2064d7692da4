// Attempts per key in fixed windows, with a bounded table.
#include "rate_limit.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

class RateLimitTest : public testing::Test {
 protected:
  TimePoint now{};
  Clock clock = [this] { return now; };
};

TEST_F(RateLimitTest, AKeyHasItsAttemptsPerWindowAndOthersAreNotTouched) {
  RateLimit limit(clock, 3, std::chrono::seconds(60), 100);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.take("alice"));
  EXPECT_FALSE(limit.take("alice"));
  EXPECT_TRUE(limit.take("bob"));
  now += std::chrono::seconds(59);
  EXPECT_FALSE(limit.take("alice"));
  now += std::chrono::seconds(1);
  EXPECT_TRUE(limit.take("alice"));
}

TEST_F(RateLimitTest, ClearingAKeyGivesItsAttemptsBack) {
  RateLimit limit(clock, 2, std::chrono::seconds(60), 100);
  EXPECT_TRUE(limit.take("alice"));
  EXPECT_TRUE(limit.take("alice"));
  limit.clear("alice");
  EXPECT_TRUE(limit.take("alice"));
}

TEST_F(RateLimitTest, AFullTableRefusesNewKeysUntilWindowsEnd) {
  RateLimit limit(clock, 5, std::chrono::seconds(60), 3);
  EXPECT_TRUE(limit.take("a"));
  EXPECT_TRUE(limit.take("b"));
  EXPECT_TRUE(limit.take("c"));
  EXPECT_FALSE(limit.take("d")) << "a flood of new keys must not push old ones out";
  EXPECT_TRUE(limit.take("a")) << "known keys go on";
  now += std::chrono::seconds(60);
  EXPECT_TRUE(limit.take("d"));
}

}  // namespace
}  // namespace serve
