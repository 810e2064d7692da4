// The sign-in's counts per address and per name, as the web page and ssh
// share them: strangers are stopped, newcomers never refused for a full
// table, and a stranger's window ends with their own failures.
#include "sign_in_limits.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace serve {
namespace {

class SignInLimitsTest : public testing::Test {
 protected:
  TestDatabase t;
  SignInLimits limits{t.db, t.clock};
  const std::optional<std::string> alice = "alice";
};

TEST_F(SignInLimitsTest, ANameHasTenWrongPasswordsFromAnyAddressesAndAnAddressThirty) {
  for (int i = 0; i < kTriesPerName; ++i) EXPECT_TRUE(limits.take("10.0.0." + std::to_string(i), alice));
  EXPECT_FALSE(limits.take("10.0.0.99", alice)) << "the eleventh address";
  EXPECT_TRUE(limits.take("10.0.0.99", "bob")) << "the refusal counted nothing against the address";
  for (int i = 0; i < kTriesPerAddress; ++i) EXPECT_TRUE(limits.take("10.0.1.1", "n" + std::to_string(i)));
  EXPECT_FALSE(limits.take("10.0.1.1", "another"));
  EXPECT_FALSE(limits.take("10.0.1.1", std::nullopt)) << "a name that is no player's counts for the address";
}

TEST_F(SignInLimitsTest, ARightPasswordClearsTheNameAndGivesTheAddressItsAttemptBack) {
  for (int i = 0; i < kTriesPerName - 1; ++i) ASSERT_TRUE(limits.take("10.0.0.1", alice));
  ASSERT_TRUE(limits.take("10.0.0.2", alice));
  limits.succeeded("10.0.0.2", alice);
  for (int i = 0; i < kTriesPerName; ++i) EXPECT_TRUE(limits.take("10.0.0.3", alice));
  EXPECT_FALSE(limits.take("10.0.0.3", alice));
}

// The stranger's ten failures lock the name for untrusted browsers from
// the first failure on; refusals meanwhile do not renew the window.
TEST_F(SignInLimitsTest, AStrangersWindowEndsWithTheirOwnFailures) {
  for (int i = 0; i < kTriesPerName; ++i) {
    ASSERT_TRUE(limits.take("10.0.0." + std::to_string(i), alice));
    t.now += 30;
  }
  for (std::int64_t second = 300; second < kTriesWindow.count(); second += 10) {
    EXPECT_FALSE(limits.take("10.0.1.1", alice)) << second;
    t.now += 10;
  }
  EXPECT_TRUE(limits.take("10.0.2.2", alice)) << "the window ends " << kTriesWindow.count() << " s after the first";
}

// 50,000 addresses of wrong sign-ins, each for a name of its own: the
// tables are full, and a player from an address not seen yet is counted,
// not refused.
TEST_F(SignInLimitsTest, FiftyThousandAddressesDoNotShutOutANewcomer) {
  t.db.write([&] {
    for (int i = 0; i < 50000; ++i) {
      const std::string address = "2001:db8::" + std::to_string(i);
      ASSERT_TRUE(limits.take(address, "guess" + std::to_string(i)));
    }
  });
  EXPECT_TRUE(limits.take("192.0.2.1", alice));
  limits.succeeded("192.0.2.1", alice);
  EXPECT_TRUE(limits.take("2001:db8::49999", "guess49999")) << "the attacker's newest entries still count";
}

// 50,000 addresses each sign up a taken name: a newcomer's address is
// counted, not told "too many new accounts".
TEST_F(SignInLimitsTest, FiftyThousandSignUpsOfATakenNameDoNotShutOutANewcomer) {
  RateLimit signUps(t.db, t.clock, "sign-up address", kSignUpsPerAddress);
  t.db.write([&] {
    for (int i = 0; i < 50000; ++i) ASSERT_TRUE(signUps.take("2001:db8::" + std::to_string(i)));
  });
  EXPECT_TRUE(signUps.take("192.0.2.1"));
  for (int i = 1; i < kSignUpsPerAddress.attempts; ++i) EXPECT_TRUE(signUps.take("2001:db8::49999"));
  EXPECT_FALSE(signUps.take("2001:db8::49999")) << "the attacker's own address still runs out";
}

}  // namespace
}  // namespace serve
