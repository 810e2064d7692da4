// Session tokens: random, checked whole, for their player only, until they
// run out or are closed.
#include "sessions.h"

#include <gtest/gtest.h>
#include <set>

#include "password.h"

namespace serve {
namespace {

class SessionsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(password::start()); }
  TimePoint now{};
  Sessions sessions{[this] { return now; }, std::chrono::hours(12), 100};
};

TEST_F(SessionsTest, ATokenNamesItsPlayerAndNoChangedTokenNamesAnyone) {
  const std::string alice = *sessions.open("alice");
  const std::string bob = *sessions.open("bob");
  EXPECT_EQ(sessions.check(alice), "alice");
  EXPECT_EQ(sessions.check(bob), "bob");
  EXPECT_EQ(alice.size(), Sessions::tokenLength());
  const std::size_t dot = alice.find('.');
  std::vector<std::string> forged = {
      "", "alice", ".", alice + "A", alice.substr(1), alice.substr(0, dot) + bob.substr(bob.find('.')),
      bob.substr(0, bob.find('.')) + alice.substr(dot), alice.substr(0, dot) + "." + std::string(43, 'A'),
      std::string(alice.size(), '.'), alice.substr(0, dot) + "=" + alice.substr(dot + 1),
  };
  for (std::size_t i = 0; i < alice.size(); ++i) {
    std::string changed = alice;
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    forged.push_back(changed);
  }
  for (const std::string& token : forged) {
    const auto player = sessions.check(token);
    EXPECT_TRUE(!player || (token == alice && *player == "alice")) << token;
  }
}

TEST_F(SessionsTest, TokensAreNeverTheSame) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(seen.insert(*sessions.open("p" + std::to_string(i % 5))).second);
}

TEST_F(SessionsTest, ATokenRunsOutAndACloseEndsItAtOnce) {
  const std::string early = *sessions.open("alice");
  now += std::chrono::hours(6);
  const std::string later = *sessions.open("alice");
  now += std::chrono::hours(6) - std::chrono::seconds(1);
  EXPECT_TRUE(sessions.check(early));
  now += std::chrono::seconds(1);
  EXPECT_FALSE(sessions.check(early));
  EXPECT_TRUE(sessions.check(later));
  sessions.close(later);
  EXPECT_FALSE(sessions.check(later));
  sessions.expire();
  EXPECT_EQ(sessions.size(), 0u);
}

TEST_F(SessionsTest, APlayersOldestSessionMakesWayAndAFullHostOpensNoMore) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i <= Sessions::kMaxPerPlayer; ++i) {
    tokens.push_back(*sessions.open("alice"));
    now += std::chrono::seconds(1);
  }
  EXPECT_FALSE(sessions.check(tokens.front()));
  EXPECT_TRUE(sessions.check(tokens.back()));

  Sessions small([this] { return now; }, std::chrono::hours(1), 2);
  EXPECT_TRUE(small.open("a"));
  EXPECT_TRUE(small.open("b"));
  EXPECT_FALSE(small.open("c"));
  now += std::chrono::hours(1);
  EXPECT_TRUE(small.open("c")) << "run-out sessions make room";
}

}  // namespace
}  // namespace serve
