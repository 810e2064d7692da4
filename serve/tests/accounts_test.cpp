// The accounts file: Argon2id hashes only, names unique by case, written
// whole and private, and a damaged file refused rather than written over.
#include "accounts.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "password.h"
#include "player_name.h"
#include "tests/support/temp_folder.h"

namespace serve {
namespace {

// The cheapest cost libsodium allows: the tests check the bookkeeping, not the cost.
const password::Cost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};

class AccountsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(password::start()); }
  std::filesystem::path file() const { return folder.path() / "accounts"; }
  testing_support::TempFolder folder;
};

TEST_F(AccountsTest, KeepsOnlyAnArgon2idHashThatMatchesTheRightPasswordOnly) {
  const std::string hash = password::hash("correct horse", kCheap);
  EXPECT_TRUE(hash.starts_with("$argon2id$"));
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(password::matches(hash, "correct horse"));
  EXPECT_FALSE(password::matches(hash, "correct horsE"));
  EXPECT_FALSE(password::matches(hash, ""));
  EXPECT_NE(password::hash("correct horse", kCheap), hash) << "each hash has its own salt";
  EXPECT_FALSE(password::matches("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA", "x"));
  EXPECT_FALSE(password::matches("plain text", "plain text"));
}

TEST_F(AccountsTest, AnAddedAccountIsReadBackAndTheFileIsTheOwnersOnly) {
  {
    Accounts accounts(file());
    EXPECT_EQ(accounts.size(), 0u);
    accounts.add({"Alice", password::hash("password1", kCheap)});
    accounts.add({"Bob", password::hash("password2", kCheap)});
  }
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const Accounts again(file());
  ASSERT_NE(again.find("alice"), nullptr);
  EXPECT_EQ(again.find("alice")->name, "Alice");
  EXPECT_TRUE(password::matches(again.find("bob")->hash, "password2"));
  EXPECT_EQ(again.find("Alice"), nullptr) << "found by the lower-case key only";
  EXPECT_EQ(folder.read("accounts").find("password"), std::string::npos);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(AccountsTest, ANameThatDiffersOnlyByCaseIsTaken) {
  Accounts accounts(file());
  accounts.add({"Alice", password::hash("password1", kCheap)});
  EXPECT_THROW(accounts.add({"ALICE", password::hash("password2", kCheap)}), AccountsError);
  EXPECT_EQ(Accounts(file()).size(), 1u);
}

TEST_F(AccountsTest, AFailedWriteAddsNothingAndLeavesTheOldFileWhole) {
  Accounts accounts(file());
  accounts.add({"Alice", password::hash("password1", kCheap)});
  const std::string before = folder.read("accounts");
  ::chmod(folder.path().c_str(), 0500);
  const bool canFail = ::access(folder.path().c_str(), W_OK) != 0;
  if (canFail) {
    EXPECT_THROW(accounts.add({"Bob", password::hash("password2", kCheap)}), AccountsError);
  }
  ::chmod(folder.path().c_str(), 0700);
  if (!canFail) GTEST_SKIP() << "this user writes into read-only folders (root): the write cannot be made to fail";
  EXPECT_EQ(accounts.find("bob"), nullptr);
  EXPECT_EQ(folder.read("accounts"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";
}

TEST_F(AccountsTest, AFolderThatIsGoneAddsNothing) {
  std::filesystem::create_directory(folder.path() / "gone");
  Accounts accounts(folder.path() / "gone" / "accounts");
  std::filesystem::remove(folder.path() / "gone");
  EXPECT_THROW(accounts.add({"Bob", password::hash("password2", kCheap)}), AccountsError);
  EXPECT_EQ(accounts.find("bob"), nullptr);
  EXPECT_EQ(accounts.size(), 0u);
}

// A name the sign-up refuses now (the launcher's rules grew tighter) but
// that was taken before: the file still loads, and is written back whole.
TEST_F(AccountsTest, ANameTheSignUpNowRefusesStillLoads) {
  ASSERT_FALSE(checkPlayerName("Who?")) << "the sign-up refuses the name";
  const std::string hash = password::hash("password1", kCheap);
  folder.write("accounts", "vornal-keeper accounts 1\nWho?\t" + hash + "\n" + std::string(25, 'L') + "\t" + hash + "\n");
  Accounts accounts(file());
  ASSERT_NE(accounts.find("who?"), nullptr);
  EXPECT_EQ(accounts.find("who?")->name, "Who?");
  ASSERT_NE(accounts.find(std::string(25, 'l')), nullptr);
  accounts.add({"Bob", password::hash("password2", kCheap)});
  const Accounts again(file());
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(again.find("who?")->hash, hash);
}

TEST_F(AccountsTest, ADamagedFileIsRefusedWithItsLine) {
  const std::string hash = password::hash("password1", kCheap);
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
    folder.write("accounts", c.content);
    try {
      Accounts accounts(file());
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const AccountsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace serve
