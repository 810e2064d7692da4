// The database file: private, in WAL mode, at the last schema step, shared
// by processes, and refused when it is damaged, foreign or newer.
#include "database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <thread>

#include "test_database.h"

namespace serve {
namespace {

// Drives Database through real files in a temporary folder: private permissions, rollback, schema
// steps, refusal of bad files and sharing between two connections. The two step lists play an
// earlier and a later host, and both begin with the same step 1, so a file made with one can be
// opened with the other. Work goes through write and read, which run the given function as a
// transaction; errors of the database arrive as DatabaseError.
constexpr std::array<SchemaStep, 1> kOneStep = {{{1, "CREATE TABLE notes (text TEXT NOT NULL) STRICT;"}}};
constexpr std::array<SchemaStep, 2> kTwoSteps = {{
    {1, "CREATE TABLE notes (text TEXT NOT NULL) STRICT;"},
    {2, "ALTER TABLE notes ADD COLUMN author TEXT NOT NULL DEFAULT 'keeper';"},
}};

class DatabaseTest : public testing::Test {
 protected:
  std::filesystem::path file() const { return folder.path() / "test.db"; }
  static std::int64_t count(Database& db) {
    return db.read([&] {
      Query rows = db.query("SELECT count(*) FROM notes");
      return rows.next() ? rows.integer(0) : -1;
    });
  }
  testing_support::TempFolder folder;
};

TEST_F(DatabaseTest, TheFileAndItsLogAreTheOwnersOnly) {
  Database db(file(), kOneStep);
  db.write([&] { db.query("INSERT INTO notes (text) VALUES (?1)").with("hello").run(); });
  // SQLite keeps these two side files next to an open WAL database, so the check must run while db
  // is still alive.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    const std::string name = file().string() + suffix;
    ASSERT_EQ(::stat(name.c_str(), &info), 0) << name << " (the log of WAL mode)";
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(db.schemaVersion(), 1);
}

TEST_F(DatabaseTest, AWriteThatThrowsLeavesNothingAndANestedOneIsUndoneAlone) {
  Database db(file(), kOneStep);
  EXPECT_THROW(db.write([&] {
    db.query("INSERT INTO notes (text) VALUES ('lost')").run();
    throw std::runtime_error("the disk is full");
  }), std::runtime_error);
  EXPECT_EQ(count(db), 0);
  db.write([&] {
    db.query("INSERT INTO notes (text) VALUES ('kept')").run();
    try {
      // The inner exception is caught inside the outer write, so the outer one carries on and
      // commits. Only 'undone' is rolled back, which leaves the count at 1.
      db.write([&] {
        db.query("INSERT INTO notes (text) VALUES ('undone')").run();
        throw std::runtime_error("no");
      });
    } catch (const std::runtime_error&) {
    }
  });
  EXPECT_EQ(count(db), 1);
  EXPECT_THROW(db.write([&] { db.query("INSERT INTO notes (text) VALUES (NULL)").run(); }), DatabaseError);
  EXPECT_THROW(db.write([&] { db.query("SELECT nothing FROM nowhere").run(); }), DatabaseError);
}

// A later host adds a step; a file of the earlier schema catches up and
// keeps its rows. A file of a newer host is refused rather than misread.
TEST_F(DatabaseTest, AnOlderFileCatchesUpAndANewerOneIsRefused) {
  {
    // The inner braces close this connection before the file is opened with the longer list.
    Database db(file(), kOneStep);
    db.write([&] { db.query("INSERT INTO notes (text) VALUES ('old')").run(); });
  }
  {
    // Only step 2 may run here, as step 1 would fail on the table that already exists. The old row
    // gets the new column's default.
    Database db(file(), kTwoSteps);
    EXPECT_EQ(db.schemaVersion(), 2);
    Query row = db.query("SELECT text, author FROM notes");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), "old");
    EXPECT_EQ(row.text(1), "keeper");
  }
  try {
    // The file is now at step 2 and this list ends at 1.
    Database db(file(), kOneStep);
    ADD_FAILURE() << "a newer file was opened";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("made by a newer host"), std::string::npos) << error.what();
  }
}

TEST_F(DatabaseTest, ADamagedOrForeignFileIsRefused) {
  struct Case {
    std::string what;
    std::function<void()> make;
    std::string said;
  };
  const Case cases[] = {
      {"text", [&] { folder.write("test.db", "vornal-keeper accounts 1\n"); }, "not a database"},
      {"another program's database", [&] {
         sqlite3* other = nullptr;
         sqlite3_open(file().c_str(), &other);
         // A sound SQLite file with a foreign table. Its version 7 is also above the host's 1, yet
         // the expected message is not the one for a newer host, so being foreign must be noticed
         // first.
         sqlite3_exec(other, "CREATE TABLE mail (x); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
         sqlite3_close(other);
       }, "not the host's database"},
      {"a page written over", [&] {
         {
           // Closing the database here brings the rows from the log into the main file, so the
           // bytes are damaged where they are stored.
           Database db(file(), kOneStep);
           db.write([&] {
             for (int i = 0; i < 2000; ++i) db.query("INSERT INTO notes (text) VALUES (?1)").with(std::string(100, 'x')).run();
           });
         }
         std::fstream bytes(file(), std::ios::in | std::ios::out | std::ios::binary);
         // With SQLite's usual pages of 4096 bytes, the write covers bytes 4106 to 7105, all in
         // the second page. The header in the first stays intact, so the file still passes for a
         // database.
         bytes.seekp(4096 + 10);
         bytes.write(std::string(3000, '\x7f').data(), 3000);
       }, "damaged"},
      {"a folder", [&] { std::filesystem::create_directory(file()); }, "cannot be opened"},
  };
  for (const Case& c : cases) {
    // remove_all also clears a folder. The side files must go as well, or an old log could be
    // taken for part of the next case's file.
    std::filesystem::remove_all(file());
    std::filesystem::remove(file().string() + "-wal");
    std::filesystem::remove(file().string() + "-shm");
    c.make();
    try {
      Database db(file(), kOneStep);
      ADD_FAILURE() << c.what << " was opened";
    } catch (const DatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(file().string()), std::string::npos) << "the file is named";
    }
  }
}

// The host and the keeper's command at once: a writer waits for the other's
// transaction to end (within the busy timeout), and the host learns that
// another process has written.
TEST_F(DatabaseTest, TwoProcessesShareTheFile) {
  // Two connections within one process stand for the two programs; each has its own view of who
  // wrote last.
  Database host(file(), kOneStep);
  Database keeper(file(), kOneStep);
  EXPECT_FALSE(host.changedElsewhere()) << "the first look sets where it stands";
  host.write([&] { host.query("INSERT INTO notes (text) VALUES ('own')").run(); });
  EXPECT_FALSE(host.changedElsewhere()) << "its own writes are not another's";
  std::atomic<bool> holding = false;
  std::thread slow([&] {
    keeper.write([&] {
      keeper.query("INSERT INTO notes (text) VALUES ('keeper')").run();
      // Set after the insert, inside the open transaction, so the host's write below starts while
      // the keeper holds the lock for 200 ms. It must wait, not fail.
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
  });
  while (!holding) std::this_thread::yield();
  host.write([&] { host.query("INSERT INTO notes (text) VALUES ('after')").run(); });
  slow.join();
  // The rows 'own', 'keeper' and 'after' are all there, so neither writer lost anything.
  EXPECT_EQ(count(host), 3);
  EXPECT_TRUE(host.changedElsewhere());
  // Asking also moves the mark, so one foreign write is reported once.
  EXPECT_FALSE(host.changedElsewhere());
}

}  // namespace
}  // namespace serve
