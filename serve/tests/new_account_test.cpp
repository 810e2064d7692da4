// A sign-up's account and folder: both or neither, the name taken by the
// accounts alone, and a leftover folder never passed to a new player.
#include "new_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "accounts.h"
#include "data_folder.h"
#include "test_database.h"

namespace serve {
namespace {

namespace fs = std::filesystem;

// Runs makeAccount() against a real temporary folder and database, and checks after each call that
// the account and the folder under players agree. The failure tests break one half, the database
// insert or the folder's creation, and look for traces of the other. The last test puts something
// in the folder's place beforehand and follows where it goes. SetUp makes the players folder that
// folderOf() and makeAccount() work in.
class NewAccountTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directory(data() / "players"); }
  fs::path data() const { return t.folder.path(); }
  fs::path folderOf(const std::string& name) const { return data() / "players" / name; }
  NewAccount make(const std::string& name) {
    // The name is dereferenced unchecked, so tests may pass only names that checkPlayerName()
    // accepts.
    return makeAccount(t.db, data(), *checkPlayerName(name), password::hash("password1", kCheap), t.now);
  }
  // Must stay above accounts, which is built from its database.
  TestDatabase t;
  Accounts accounts{t.db};
};

TEST_F(NewAccountTest, TheAccountComesWithAPrivateEmptyFolder) {
  EXPECT_EQ(make("Alice"), NewAccount::Made);
  ASSERT_TRUE(accounts.find("alice"));
  EXPECT_EQ(accounts.find("alice")->created, t.now);
  struct stat info {};
  // lstat does not follow links, so a link to a folder would fail the next check.
  ASSERT_EQ(::lstat(folderOf("Alice").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The two spellings share one key, so the account is refused before a second folder appears.
  EXPECT_EQ(make("ALICE"), NewAccount::Taken);
  EXPECT_FALSE(fs::exists(folderOf("ALICE")));
}

// An account that cannot be stored (the disk is full, say) leaves no folder,
// so the name is free for the next try.
TEST_F(NewAccountTest, AnAccountThatCannotBeStoredLeavesNoFolder) {
  // The trigger makes every insert into accounts fail. Being temporary, it belongs to this
  // database connection and is never stored in the file.
  t.db.write([&] {
    t.db.query("CREATE TEMP TRIGGER full BEFORE INSERT ON accounts BEGIN SELECT RAISE(ABORT, 'disk full'); END").run();
  });
  EXPECT_THROW(make("Alice"), DatabaseError);
  EXPECT_FALSE(fs::exists(folderOf("Alice")));
  EXPECT_FALSE(accounts.find("alice"));
  t.db.write([&] { t.db.query("DROP TRIGGER temp.full").run(); });
  EXPECT_EQ(make("Alice"), NewAccount::Made);
}

TEST_F(NewAccountTest, AFolderThatCannotBeMadeLeavesNoAccount) {
  // This remove works only on an empty folder. The file written in its place then makes creating a
  // folder below it impossible.
  fs::remove(data() / "players");
  t.folder.write("players", "a file where the folder should be");
  EXPECT_THROW(make("Alice"), std::runtime_error);
  EXPECT_FALSE(accounts.find("alice"));
}

TEST_F(NewAccountTest, ALeftoverFolderIsTakenOverWhenEmptyAndSetAsideOtherwise) {
  // The wider mode 0755 is set on purpose, to see that taking the folder over narrows it to 0700.
  fs::create_directory(folderOf("Empty"));
  ::chmod(folderOf("Empty").c_str(), 0755);
  EXPECT_EQ(make("Empty"), NewAccount::Made);
  struct stat info {};
  ASSERT_EQ(::stat(folderOf("Empty").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  fs::create_directory(folderOf("Alda"));
  t.folder.write("players/Alda/CHARACTR.BAK", "\"Old hero\"");
  fs::create_symlink("/etc", folderOf("Link"));
  EXPECT_EQ(make("Alda"), NewAccount::Made);
  EXPECT_EQ(make("Link"), NewAccount::Made);
  EXPECT_TRUE(fs::is_empty(folderOf("Alda"))) << "the new player starts afresh";
  // symlink_status looks at the entry itself, so the old link to a folder would not pass for a new
  // one.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folderOf("Link"))));
  const fs::path aside = data() / "removed" / ("Alda." + std::to_string(t.now));
  EXPECT_EQ(t.folder.read("removed/Alda." + std::to_string(t.now) + "/CHARACTR.BAK"), "\"Old hero\"");
  EXPECT_TRUE(fs::is_symlink(data() / "removed" / ("Link." + std::to_string(t.now))));
  // The same name set aside twice in one second.
  accounts.remove("alda");
  t.folder.write("players/Alda/CHARACTR.BAK", "\"Second hero\"");
  EXPECT_EQ(make("Alda"), NewAccount::Made);
  // The clock has not moved, so the name with the plain time is taken and the second folder gets
  // \".1\" behind it.
  EXPECT_EQ(t.folder.read("removed/Alda." + std::to_string(t.now) + ".1/CHARACTR.BAK"), "\"Second hero\"");
}

}  // namespace
}  // namespace serve
