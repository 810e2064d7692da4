// Session tokens: random, checked whole, for their player only, until they
// run out or are closed, the same after a restart, and never for an
// account that is locked or gone.
#include "sessions.h"

#include <gtest/gtest.h>
#include <set>

#include "accounts.h"
#include "test_database.h"

namespace serve {
namespace {

// Opens, checks and closes session tokens on a real database file, with a clock that moves only
// when a test changes `t.now`. The fixture adds five accounts first, and the tests open sessions
// under those names. Tokens of the shared `sessions` live 12 hours and 100 may be open; tests that
// need other limits or a second reader build their own Sessions.
class SessionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // accounts.
    for (const char* name : {"alice", "bob", "a", "b", "c"}) ASSERT_TRUE(Accounts(t.db).add({name, "$x", false, 0, 1}));
  }
  // Must stay above `sessions`, which is built from its database and clock: members are built in
  // this order and destroyed in reverse.
  TestDatabase t;
  Sessions sessions{t.db, t.clock, std::chrono::hours(12), 100};
};

TEST_F(SessionsTest, ATokenNamesItsPlayerAndNoChangedTokenNamesAnyone) {
  const std::string alice = sessions.open("alice");
  const std::string bob = sessions.open("bob");
  EXPECT_EQ(sessions.check(alice), "alice");
  EXPECT_EQ(sessions.check(bob), "bob");
  EXPECT_EQ(alice.size(), Sessions::tokenLength());
  const std::size_t dot = alice.find('.');
  // Two entries join one player's first part to the other's second part: both halves are genuine
  // and only the pairing is wrong. The others lengthen, shorten or empty the token, or replace its
  // dot or its second part.
  std::vector<std::string> forged = {
      "", "alice", ".", alice + "A", alice.substr(1), alice.substr(0, dot) + bob.substr(bob.find('.')),
      bob.substr(0, bob.find('.')) + alice.substr(dot), alice.substr(0, dot) + "." + std::string(43, 'A'),
      std::string(alice.size(), '.'), alice.substr(0, dot) + "=" + alice.substr(dot + 1),
  };
  for (std::size_t i = 0; i < alice.size(); ++i) {
    std::string changed = alice;
    // Puts 'A' at place i, or 'B' where 'A' already stands, so each copy differs from the good
    // token in exactly one character, the dot included.
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    forged.push_back(changed);
  }
  for (const std::string& token : forged) {
    const auto player = sessions.check(token);
    // A built string that happens to equal alice's real token may name her; that would be no
    // forgery.
    EXPECT_TRUE(!player || (token == alice && *player == "alice")) << token;
  }
}

TEST_F(SessionsTest, TokensAreNeverTheSameAndTheDatabaseHoldsNoneOfThem) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(seen.insert(sessions.open(i % 2 ? "alice" : "bob")).second);
  // Recent writes can still be in SQLite's write-ahead log and not yet in host.db, so both files
  // are searched.
  const std::string bytes = t.folder.read("host.db") + t.folder.read("host.db-wal");
  for (const std::string& token : seen) {
    // Only the part after the dot must be absent; nothing is claimed about the part before it.
    EXPECT_EQ(bytes.find(token.substr(token.find('.') + 1)), std::string::npos) << "a validator is stored";
  }
}

TEST_F(SessionsTest, ATokenRunsOutAndACloseEndsItAtOnce) {
  const std::string early = sessions.open("alice");
  t.now += 6 * 3600;
  const std::string later = sessions.open("alice");
  // Now 43,199 s after `early` was opened, one second short of 12 hours. The next step reaches
  // 43,200, where it is already refused, while `later` has 21,600 s left.
  t.now += 6 * 3600 - 1;
  EXPECT_TRUE(sessions.check(early));
  t.now += 1;
  EXPECT_FALSE(sessions.check(early));
  EXPECT_TRUE(sessions.check(later));
  sessions.close(later);
  EXPECT_FALSE(sessions.check(later));
  sessions.open("bob");
  EXPECT_EQ(sessions.size(), 1u) << "run-out sessions are dropped";
}

TEST_F(SessionsTest, ASessionOutlivesARestartButNotItsAccount) {
  const std::string alice = sessions.open("alice");
  const std::string bob = sessions.open("bob");
  const std::string again = sessions.open("bob");
  // A second Database on the same file, so `reread` can know the tokens only from what was stored.
  const std::unique_ptr<Database> restarted = t.openAgain();
  Sessions reread(*restarted, t.clock, std::chrono::hours(12), 100);
  EXPECT_EQ(reread.check(alice), "alice");
  Accounts accounts(*restarted);
  accounts.setLocked("alice", true);
  EXPECT_FALSE(reread.check(alice)) << "a locked account has no session";
  accounts.remove("bob");
  EXPECT_FALSE(reread.check(bob));
  // The one left is alice's: locking makes check refuse her session but does not delete it, while
  // both of bob's are gone.
  EXPECT_EQ(reread.size(), 1u) << "a removed account's sessions go with it";
  reread.closeAllOf("alice");
  EXPECT_EQ(reread.size(), 0u);
}

TEST_F(SessionsTest, APlayersOldestSessionMakesWayAndSoDoesTheHostsOldest) {
  std::vector<std::string> tokens;
  // Runs kMaxPerPlayer + 1 times, so the last open is one too many and token 0 must go. The clock
  // moves between opens to make the oldest plain.
  for (std::size_t i = 0; i <= Sessions::kMaxPerPlayer; ++i) {
    tokens.push_back(sessions.open("alice"));
    t.now += 1;
  }
  EXPECT_FALSE(sessions.check(tokens.front()));
  EXPECT_TRUE(sessions.check(tokens[1]));
  EXPECT_TRUE(sessions.check(tokens.back()));

  Sessions small(t.db, t.clock, std::chrono::hours(1), 2);
  // `small` shares the database, so alice's sessions would fill its limit of 2. With them gone, a
  // and b fit and c is one over.
  small.closeAllOf("alice");
  const std::string a = small.open("a");
  const std::string b = small.open("b");
  const std::string c = small.open("c");
  EXPECT_FALSE(small.check(a)) << "a full host forgets its oldest session for a newcomer";
  EXPECT_TRUE(small.check(b));
  EXPECT_TRUE(small.check(c));
}

}  // namespace
}  // namespace serve
