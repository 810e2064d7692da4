// The accounts file of older hosts: read whole or refused with its line,
// and moved into the database once, the file kept as accounts.bak.
#include "accounts_file.h"

#include <gtest/gtest.h>

#include "accounts.h"
#include "player_name.h"
#include "test_database.h"

namespace serve {
namespace {

class AccountsFileTest : public testing::Test {
 protected:
  // The data folder is the test database's folder.
  std::filesystem::path data() const { return t.folder.path(); }
  TestDatabase t;
  const std::string hash = password::hash("password1", kCheap);
};

// A name the sign-up refuses now (the launcher's rules grew tighter) but
// that was taken before: the file still moves, and the player keeps it.
TEST_F(AccountsFileTest, TheAccountsMoveOnceAndTheFileIsKeptBeside) {
  ASSERT_FALSE(checkPlayerName("Who?")) << "the sign-up refuses the name";
  const std::string content =
      "vornal-keeper accounts 1\nWho?\t" + hash + "\n" + std::string(25, 'L') + "\t" + hash + "\nBob\t" + hash + "\n";
  t.folder.write("accounts", content);
  EXPECT_EQ(moveAccountsFile(t.db, data()), 3u);
  EXPECT_FALSE(t.folder.has("accounts"));
  EXPECT_EQ(t.folder.read("accounts.bak"), content);
  Accounts accounts(t.db);
  ASSERT_TRUE(accounts.find("who?"));
  EXPECT_EQ(accounts.find("who?")->name, "Who?");
  EXPECT_TRUE(password::matches(accounts.find("bob")->hash, "password1"));
  EXPECT_FALSE(accounts.find("bob")->created) << "when it was made is not known";
  EXPECT_TRUE(accounts.find(std::string(25, 'l')));
  EXPECT_NO_THROW(accounts.verify());
  EXPECT_EQ(moveAccountsFile(t.db, data()), 0u) << "no file, nothing to move";
  EXPECT_EQ(accounts.size(), 3u);
}

// A host stopped after the accounts were stored but before the file was
// renamed: the next start renames it and adds nothing twice.
TEST_F(AccountsFileTest, AFileLeftAfterTheMoveIsRenamedWithoutAddingTwice) {
  const std::string content = "vornal-keeper accounts 1\nAlice\t" + hash + "\n";
  t.folder.write("accounts", content);
  ASSERT_EQ(moveAccountsFile(t.db, data()), 1u);
  std::filesystem::rename(data() / "accounts.bak", data() / "accounts");
  EXPECT_EQ(moveAccountsFile(*t.openAgain(), data()), 0u);
  EXPECT_FALSE(t.folder.has("accounts"));
  EXPECT_EQ(t.folder.read("accounts.bak"), content);
  EXPECT_EQ(Accounts(t.db).size(), 1u);
}

TEST_F(AccountsFileTest, ADamagedFileIsRefusedWithItsLineAndNothingMoves) {
  struct Case {
    std::string content;
    std::string said;
  };
  const Case cases[] = {
      {"", "empty"},
      {"some other file\n", "line 1: not an accounts file"},
      {"vornal-keeper accounts 1\nAlice " + hash + "\n", "line 2: no tab"},
      {"vornal-keeper accounts 1\n../x\t" + hash + "\n", "line 2: not a player's name"},
      {"vornal-keeper accounts 1\n.hidden\t" + hash + "\n", "line 2: not a player's name"},
      {"vornal-keeper accounts 1\na\\b\t" + hash + "\n", "line 2: not a player's name"},
      {"vornal-keeper accounts 1\nAlice\t" + hash + "\nnul" + std::string(1, '\0') + "\t" + hash + "\n",
       "line 3: not a player's name"},
      {"vornal-keeper accounts 1\nAlice\tpassword1\n", "line 2: not an Argon2id hash"},
      {"vornal-keeper accounts 1\nAlice\t" + hash + "\nalice\t" + hash + "\n", "line 3: a second account"},
  };
  for (const Case& c : cases) {
    t.folder.write("accounts", c.content);
    try {
      moveAccountsFile(t.db, data());
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const AccountsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
    EXPECT_TRUE(t.folder.has("accounts")) << "a damaged file stays where it is";
    EXPECT_EQ(Accounts(t.db).size(), 0u) << c.said;
  }
}

TEST_F(AccountsFileTest, ANameTheDatabaseAlreadyHoldsStopsTheMove) {
  ASSERT_TRUE(Accounts(t.db).add({"alice", hash, false, 0, 1}));
  t.folder.write("accounts", "vornal-keeper accounts 1\nBob\t" + hash + "\nAlice\t" + hash + "\n");
  EXPECT_THROW(moveAccountsFile(t.db, data()), AccountsError);
  EXPECT_FALSE(Accounts(t.db).find("bob")) << "all or nothing";
  EXPECT_TRUE(t.folder.has("accounts"));
}

}  // namespace
}  // namespace serve
