// Accounts in the database: Argon2id hashes only, names unique by case,
// the keeper's changes, and a damaged table refused.
#include "accounts.h"

#include <gtest/gtest.h>

#include "player_name.h"
#include "test_database.h"

namespace serve {
namespace {

// Runs Accounts on a real test database, from adding and finding to the keeper's changes and the
// check for damaged rows. Most tests go through the methods of Accounts and read the result back
// with find, which returns nothing for a missing key. The last one writes its rows in plain SQL,
// since it needs rows the class did not make. Hashes use the kCheap cost.
class AccountsTest : public testing::Test {
 protected:
  TestDatabase t;
  // Built from t.db, so it must stay declared after t: members are made in this order and
  // destroyed in reverse.
  Accounts accounts{t.db};
};

TEST_F(AccountsTest, KeepsOnlyAnArgon2idHashThatMatchesTheRightPasswordOnly) {
  const std::string hash = password::hash("correct horse", kCheap);
  EXPECT_TRUE(hash.starts_with("$argon2id$"));
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(password::matches(hash, "correct horse"));
  EXPECT_FALSE(password::matches(hash, "correct horsE"));
  EXPECT_FALSE(password::matches(hash, ""));
  EXPECT_NE(password::hash("correct horse", kCheap), hash) << "each hash has its own salt";
  // A well-formed hash of the sibling variant Argon2i is refused too, as is text that is no hash
  // but equals the password.
  EXPECT_FALSE(password::matches("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA", "x"));
  EXPECT_FALSE(password::matches("plain text", "plain text"));
}

TEST_F(AccountsTest, AnAddedAccountIsFoundByItsKeyAlsoAfterAReopen) {
  // The values after the hash are the locked flag, the generation and the creation time, which is
  // read back below as 100.
  ASSERT_TRUE(accounts.add({"Alice", password::hash("password1", kCheap), false, 0, 100}));
  ASSERT_TRUE(accounts.add({"Bob", password::hash("password2", kCheap), false, 0, 200}));
  const std::unique_ptr<Database> again = t.openAgain();
  Accounts reread(*again);
  ASSERT_TRUE(reread.find("alice"));
  EXPECT_EQ(reread.find("alice")->name, "Alice");
  EXPECT_EQ(reread.find("alice")->created, 100);
  EXPECT_TRUE(password::matches(reread.find("bob")->hash, "password2"));
  // find does not fold case itself; callers must pass the lower-case key, as the sign-in does.
  EXPECT_FALSE(reread.find("Alice")) << "found by the lower-case key only";
  EXPECT_EQ(reread.size(), 2u);
  ASSERT_EQ(reread.all().size(), 2u);
  EXPECT_EQ(reread.all()[0].name, "Alice");
}

TEST_F(AccountsTest, ANameThatDiffersOnlyByCaseIsTaken) {
  ASSERT_TRUE(accounts.add({"Alice", password::hash("password1", kCheap), false, 0, 1}));
  // add derives the key from the name, so "ALICE" meets the stored key "alice". It answers false
  // and leaves the first account's password as it was.
  EXPECT_FALSE(accounts.add({"ALICE", password::hash("password2", kCheap), false, 0, 1}));
  EXPECT_EQ(accounts.size(), 1u);
  EXPECT_TRUE(password::matches(accounts.find("alice")->hash, "password1"));
}

// Each change that must end the player's games raises the generation the
// host compares with; unlocking ends nothing.
TEST_F(AccountsTest, TheKeepersChangesReachTheAccountAndRaiseItsGeneration) {
  ASSERT_TRUE(accounts.add({"Alice", password::hash("password1", kCheap), false, 0, 1}));
  EXPECT_TRUE(accounts.setLocked("alice", true));
  EXPECT_TRUE(accounts.find("alice")->locked);
  // The generation goes from 0 to 1 on locking, stays 1 on unlocking and reaches 2 with the new
  // password.
  EXPECT_EQ(accounts.find("alice")->generation, 1);
  EXPECT_TRUE(accounts.setLocked("alice", false));
  EXPECT_FALSE(accounts.find("alice")->locked);
  EXPECT_EQ(accounts.find("alice")->generation, 1);
  EXPECT_TRUE(accounts.setPassword("alice", password::hash("password9", kCheap)));
  EXPECT_TRUE(password::matches(accounts.find("alice")->hash, "password9"));
  EXPECT_EQ(accounts.find("alice")->generation, 2);
  EXPECT_TRUE(accounts.remove("alice"));
  EXPECT_FALSE(accounts.find("alice"));
  // The three calls run in order before the loop body sees a result. Each reports the missing
  // account by returning false, not by throwing.
  for (const bool changed : {accounts.remove("alice"), accounts.setLocked("alice", true),
                             accounts.setPassword("alice", "x")}) {
    EXPECT_FALSE(changed) << "no such account";
  }
}

// Rows written past the host (by hand, by another program): the host
// refuses to start rather than name a folder after them.
TEST_F(AccountsTest, AnAccountThatCouldNotBeAPlayersIsRefused) {
  const std::string hash = password::hash("password1", kCheap);
  struct Case {
    std::string key, name, hash, said;
  };
  // In the first two cases key and name agree, so only the folder rule can refuse them. The third
  // has a usable name under the wrong key, and the fourth is wrong in its hash alone.
  const Case cases[] = {
      {"../x", "../x", hash, "could not name a game folder"},
      {".hidden", ".hidden", hash, "could not name a game folder"},
      {"alice", "Bob", hash, "filed under another name"},
      {"alice", "Alice", "password1", "no Argon2id hash"},
  };
  for (const Case& c : cases) {
    t.db.write([&] {
      // Emptying the table first leaves one bad row per case, so the error can come from no other.
      t.db.query("DELETE FROM accounts").run();
      t.db.query("INSERT INTO accounts (name_key, name, hash) VALUES (?1, ?2, ?3)").with(c.key, c.name, c.hash).run();
    });
    try {
      accounts.verify();
      ADD_FAILURE() << "accepted " << c.name;
    } catch (const AccountsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace serve
