// Attempts per key in fixed windows, with bounded kinds that forget their
// oldest entries.
#include "rate_limit.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace serve {
namespace {

// Counts attempts through RateLimit while moving the clock by hand, so the edges of a window are
// met to the second. The limits are given as attempts per window, the window's length, and how
// many entries a kind may hold. Several limits can share one database, each under its own kind.
class RateLimitTest : public testing::Test {
 protected:
  TestDatabase t;
};

TEST_F(RateLimitTest, AKeyHasItsAttemptsPerWindowAndOthersAreNotTouched) {
  RateLimit limit(t.db, t.clock, "address", {3, std::chrono::seconds(60), 100});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.take("alice"));
  EXPECT_FALSE(limit.take("alice"));
  EXPECT_TRUE(limit.take("bob"));
  RateLimit otherKind(t.db, t.clock, "name", {3, std::chrono::seconds(60), 100});
  EXPECT_TRUE(otherKind.take("alice")) << "kinds are counted apart";
  // At 59 seconds the window is still open; the next second makes it 60, and the count starts
  // anew.
  t.now += 59;
  EXPECT_FALSE(limit.take("alice"));
  t.now += 1;
  EXPECT_TRUE(limit.take("alice"));
}

// The refusals of a full window count for nothing: the window ends when it
// would have ended without them.
TEST_F(RateLimitTest, RefusedAttemptsDoNotLengthenTheWindow) {
  RateLimit limit(t.db, t.clock, "name", {2, std::chrono::seconds(600), 100});
  EXPECT_TRUE(limit.take("alice"));
  t.now += 300;
  EXPECT_TRUE(limit.take("alice"));
  // 300 + 299 + 1 = 600 seconds, so the last take() falls just where the first attempt's window
  // ends.
  for (int i = 0; i < 299; ++i) {
    t.now += 1;
    EXPECT_FALSE(limit.take("alice"));
  }
  t.now += 1;
  EXPECT_TRUE(limit.take("alice")) << "600 s after the first attempt";
}

TEST_F(RateLimitTest, GivingBackAndClearingReturnAttempts) {
  RateLimit limit(t.db, t.clock, "name", {2, std::chrono::seconds(60), 100});
  EXPECT_TRUE(limit.take("alice"));
  EXPECT_TRUE(limit.take("alice"));
  limit.giveBack("alice");
  // allows() only asks: the take() after it still finds the one attempt that was given back.
  EXPECT_TRUE(limit.allows("alice"));
  EXPECT_TRUE(limit.take("alice"));
  EXPECT_FALSE(limit.allows("alice"));
  limit.clear("alice");
  EXPECT_TRUE(limit.take("alice"));
  EXPECT_TRUE(limit.take("alice"));
  // Giving back for a key without an entry must do no harm.
  limit.giveBack("nobody");
  EXPECT_TRUE(limit.take("nobody"));
}

TEST_F(RateLimitTest, AFullKindForgetsItsOldestEntryForANewcomer) {
  RateLimit limit(t.db, t.clock, "address", {1, std::chrono::seconds(60), 3});
  RateLimit names(t.db, t.clock, "name", {1, std::chrono::seconds(60), 3});
  EXPECT_TRUE(names.take("alice"));
  // The clock stands still throughout, so the oldest entry has to be known by its order and not by
  // its time.
  for (const char* key : {"a", "b", "c"}) EXPECT_TRUE(limit.take(key));
  EXPECT_TRUE(limit.take("d")) << "a newcomer is never refused for a full table";
  // Letting \"a\" back in fills the table again at the cost of \"b\", which is why only \"c\" and
  // \"d\" are asked for below.
  EXPECT_TRUE(limit.take("a")) << "the oldest entry was forgotten";
  EXPECT_FALSE(limit.take("d")) << "newer ones are still counted";
  EXPECT_FALSE(limit.take("c"));
  EXPECT_FALSE(names.take("alice")) << "another kind's entries are not pushed out";
}

}  // namespace
}  // namespace serve
