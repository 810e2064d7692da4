// Device cookies: trusted for their own name only, random, replaced at each
// sign-in, and forgotten after their share of wrong passwords.
#include "device_cookies.h"

#include <gtest/gtest.h>

#include "accounts.h"
#include "sign_in_limits.h"
#include "test_database.h"

namespace serve {
namespace {

// Issues cookies against a test database and a clock the tests set by hand, then watches which
// ones take() still accepts. Each take() uses up one of a cookie's kTriesPerDevice tries, so the
// number of calls matters as much as their answers. The fixture adds both accounts first, and t
// stands before cookies because cookies is built from t's database and clock.
class DeviceCookiesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"alice", "bob"}) ASSERT_TRUE(Accounts(t.db).add({name, "$x", false, 0, 1}));
  }
  TestDatabase t;
  DeviceCookies cookies{t.db, t.clock, std::chrono::hours(24 * 365), kTriesPerDevice};
};

TEST_F(DeviceCookiesTest, ACookieIsTrustedForItsOwnNameOnly) {
  const std::string alices = cookies.issue("alice", "");
  EXPECT_TRUE(cookies.take(alices, "alice"));
  EXPECT_FALSE(cookies.take(alices, "bob"));
  std::string forged = alices;
  forged.back() = forged.back() == 'A' ? 'B' : 'A';
  for (const std::string& cookie : {forged, std::string(), std::string("alice"), alices + "A"}) {
    EXPECT_FALSE(cookies.take(cookie, "alice")) << cookie;
  }
  // The write-ahead log is read too, since a fresh row may not have reached the main file yet.
  // Only the part behind the dot is searched for.
  const std::string bytes = t.folder.read("host.db") + t.folder.read("host.db-wal");
  EXPECT_EQ(bytes.find(alices.substr(alices.find('.') + 1)), std::string::npos) << "only a hash is kept";
}

TEST_F(DeviceCookiesTest, ASignInReplacesTheCookieAndClearsItsFailures) {
  const std::string first = cookies.issue("alice", "");
  // One try is left over, so the refusal of first below comes from its replacement and not from a
  // used-up count.
  for (int i = 0; i < kTriesPerDevice - 1; ++i) ASSERT_TRUE(cookies.take(first, "alice"));
  const std::string second = cookies.issue("alice", first);
  EXPECT_FALSE(cookies.take(first, "alice")) << "the cookie sent is forgotten";
  for (int i = 0; i < kTriesPerDevice; ++i) EXPECT_TRUE(cookies.take(second, "alice"));
  EXPECT_FALSE(cookies.take(second, "alice")) << "a stolen cookie buys no more guesses than the name's limit";
  const std::string third = cookies.issue("alice", second);
  EXPECT_TRUE(cookies.take(third, "alice"));
}

TEST_F(DeviceCookiesTest, CookiesRunOutAndGoWithTheirAccount) {
  std::vector<std::string> issued;
  // With <= this issues one cookie more than the maximum, and the clock's step gives each its own
  // second, so which is oldest is never in doubt.
  for (std::size_t i = 0; i <= DeviceCookies::kMaxPerPlayer; ++i) {
    issued.push_back(cookies.issue("alice", ""));
    t.now += 1;
  }
  EXPECT_FALSE(cookies.take(issued.front(), "alice")) << "a player's oldest makes way";
  EXPECT_TRUE(cookies.take(issued.back(), "alice"));
  // The last cookie was issued one second before this jump, so it is now 365 days and one second
  // old.
  t.now += 365 * 24 * 3600;
  EXPECT_FALSE(cookies.take(issued.back(), "alice")) << "run out";
  const std::string bobs = cookies.issue("bob", "");
  Accounts(t.db).remove("bob");
  EXPECT_FALSE(cookies.take(bobs, "bob"));
  const std::string again = cookies.issue("alice", "");
  cookies.forgetAllOf("alice");
  EXPECT_FALSE(cookies.take(again, "alice"));
}

}  // namespace
}  // namespace serve
