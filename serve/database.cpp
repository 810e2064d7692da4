// Opening, checking and migrating the database; statements and transactions.
#include "database.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serve {
namespace {

// "VKH1" in PRAGMA application_id marks a file as the host's database.
constexpr std::int64_t kApplicationId = 0x564B4831;

[[noreturn]] void failWith(const std::filesystem::path& file, const std::string& what) {
  throw DatabaseError(file.string() + ": " + what);
}

// Makes the file with mode 0600 before SQLite opens it, so that it is never
// readable by others, not even for a moment; refuses a link or a folder.
void makePrivateFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) failWith(file, std::string("cannot be opened: ") + std::strerror(errno));
  struct stat info {};
  // Opening can succeed on things that are not regular files, such as a FIFO. Asking the
  // descriptor rather than the path checks the very file that was opened.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) failWith(file, "is not a file");
}

}  // namespace

// --- Query ---

Query::~Query() {
  // The statement belongs to the cache in Database and outlives this object. Resetting it ends its
  // read and makes it ready for the next use; clearing the bindings keeps old values from showing
  // up there.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void Query::fail(const char* what) const {
  throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Query::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail("cannot bind a value");
}

void Query::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT has SQLite copy the text during the call, so the caller's buffer may go away
  // before the statement runs.
  if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    fail("cannot bind a text");
  }
}

void Query::bind(int index, Bytes bytes) {
  if (sqlite3_bind_blob(statement_, index, bytes.data.data(), static_cast<int>(bytes.data.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail("cannot bind bytes");
  }
}

void Query::bind(int index, std::nullopt_t) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) fail("cannot bind a null");
}

// True means a row is ready for the column readers, false that the statement has finished. Errors,
// a busy timeout among them, leave as DatabaseError.
bool Query::next() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  fail("a statement failed");
}

// Steps to the end and discards rows, for statements whose effect is all that matters.
void Query::run() {
  while (next()) {
  }
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The length is asked for after the text, since fetching the text may convert the value and
  // change its size. A NULL column gives an empty string; isNull tells the two apart.
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::string Query::blob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

bool Query::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// --- Transactions ---

Database::Transaction::Transaction(Database& db, Durability durability) : db_(db), durability_(durability) {
  // depth_ counts the open levels. Only the outermost one is a real transaction; inner ones are
  // savepoints, which can be undone without losing the outer work.
  if (db_.depth_ > 0) {
    db_.execute("SAVEPOINT nested");
  } else {
    // SQLite does not let this setting change inside a transaction, so it is raised before BEGIN
    // and lowered again once the outermost level has ended.
    if (durability_ == Durability::Full) db_.execute("PRAGMA synchronous = FULL");
    try {
      // Takes the write lock now rather than at the first write, so what is read inside cannot be
      // made stale by another writer before the commit.
      db_.execute("BEGIN IMMEDIATE");
    } catch (...) {
      // The destructor does not run when the constructor throws, so the setting is put back here.
      if (durability_ == Durability::Full) db_.execute("PRAGMA synchronous = NORMAL");
      throw;
    }
  }
  ++db_.depth_;
}

void Database::Transaction::commit() {
  // This level is already counted in depth_: 1 is the outermost and commits, 2 or more releases a
  // savepoint. All savepoints share one name, and SQLite takes the most recent.
  db_.execute(db_.depth_ > 1 ? "RELEASE nested" : "COMMIT");
  // Reached only when the statement succeeded; after a failed commit the destructor still tries to
  // roll back.
  done_ = true;
}

Database::Transaction::~Transaction() {
  --db_.depth_;
  try {
    // depth_ has just been lowered, so above 0 means this level was a savepoint. ROLLBACK TO
    // undoes its work but leaves it open, hence the RELEASE after it.
    if (!done_) db_.execute(db_.depth_ > 0 ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    if (db_.depth_ == 0 && durability_ == Durability::Full) db_.execute("PRAGMA synchronous = NORMAL");
  } catch (const DatabaseError&) {
    // A failed COMMIT may already have rolled back; nothing is left to undo.
  }
}

Database::ReadTransaction::ReadTransaction(Database& db) : db_(db), nested_(db.depth_ > 0) {
  // Inside another transaction the reads already see one consistent state, so nothing is begun
  // here and nothing ended later.
  if (nested_) return;
  db_.execute("BEGIN");
  ++db_.depth_;
}

Database::ReadTransaction::~ReadTransaction() {
  if (nested_) return;
  --db_.depth_;
  try {
    db_.execute("COMMIT");
  } catch (const DatabaseError&) {
  }
}

// --- Database ---

Database::Database(const std::filesystem::path& file, std::span<const SchemaStep> schema) : file_(file) {
  makePrivateFile(file_);
  const int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed;
    // without one, only the code can be explained.
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    failWith(file_, "cannot be opened: " + why);
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    // Set before the first statement that may need a lock, so that another process using the file
    // causes a wait and not an instant error.
    sqlite3_busy_timeout(db_, static_cast<int>(kBusyTimeout.count()));
    execute("PRAGMA journal_mode = WAL");
    execute("PRAGMA synchronous = NORMAL");
    execute("PRAGMA foreign_keys = ON");
    execute("PRAGMA temp_store = MEMORY");
    checkWhole();
    migrate(schema);
  } catch (const DatabaseError& error) {
    // A constructor that throws gets no destructor call, so the cleanup is repeated here.
    // Statements go first, as sqlite3_close refuses a connection that still has some.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
    failWith(file_, error.what());
  }
}

Database::~Database() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Database::check(int code, std::string_view what) const {
  if (code != SQLITE_OK) throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Database::execute(std::string_view sql) {
  char* message = nullptr;
  // sqlite3_exec runs several statements separated by semicolons, which the nested rollback
  // depends on. It needs a terminated string, so the view is copied.
  const int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    const std::string why = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw DatabaseError(why);
  }
}

Query Database::query(std::string_view sql) {
  // Statements are prepared once per exact SQL text. Two Query objects with the same text share
  // one statement, so the first must be gone before the second is used.
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                             nullptr),
          "cannot prepare a statement");
    found = statements_.emplace(std::string(sql), statement).first;
  }
  return Query(db_, found->second);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this connection, so read it before
// running another.
std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

// A damaged file is refused before anything is read from it or written to it.
void Database::checkWhole() {
  Query quick = query("PRAGMA quick_check");
  std::string verdict;
  while (quick.next()) verdict += (verdict.empty() ? "" : "; ") + quick.text(0);
  // quick_check gives the single row "ok" for a sound file, otherwise one row per problem, joined
  // here with "; ".
  if (verdict != "ok") throw DatabaseError("damaged: " + verdict);
}

int Database::schemaVersion() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  Query version = query("PRAGMA user_version");
  return version.next() ? static_cast<int>(version.integer(0)) : 0;
}

// Each missing step runs in the same transaction as the version it sets,
// so that a file is always at one version or the next, never between. A
// file that is up to date is only read.
void Database::migrate(std::span<const SchemaStep> schema) {
  // The last step is taken as the newest, so the schema must be in ascending order of version.
  const int newest = schema.empty() ? 0 : schema.back().version;
  const auto upToDate = [&] {
    Query id = query("PRAGMA application_id");
    const std::int64_t application = id.next() ? id.integer(0) : 0;
    const int version = schemaVersion();
    // A file SQLite has just created has 0 for both numbers and is accepted; any other file must
    // carry the host's mark.
    if (application != kApplicationId && !(application == 0 && version == 0)) {
      throw DatabaseError("not the host's database");
    }
    if (version > newest) {
      throw DatabaseError("made by a newer host (schema " + std::to_string(version) + ", this host knows " +
                          std::to_string(newest) + ")");
    }
    if (version == 0) {
      // Both numbers are also 0 in another program's database that never set them. Such a file has
      // tables, and is refused before a step can write to it.
      Query tables = query("SELECT count(*) FROM sqlite_schema");
      if (tables.next() && tables.integer(0) != 0) throw DatabaseError("not the host's database");
    }
    return application == kApplicationId && version == newest;
  };
  // The first look takes no write lock. The same check runs again inside the write, because
  // another process may have migrated the file in between.
  if (read(upToDate)) return;
  write([&] {
    if (upToDate()) return;  // another process got there first
    const int version = schemaVersion();
    for (const SchemaStep& step : schema) {
      // A file at version 2 with steps 1, 2 and 3 runs only step 3; a new file at 0 runs all of
      // them.
      if (step.version <= version) continue;
      execute(step.statements);
      execute("PRAGMA user_version = " + std::to_string(step.version));
    }
    execute("PRAGMA application_id = " + std::to_string(kApplicationId));
  }, Durability::Full);
}

bool Database::changedElsewhere() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  Query version = query("PRAGMA data_version");
  const std::int64_t now = version.next() ? version.integer(0) : 0;
  // data_version moves when another connection commits, not for this connection's own writes. The
  // first call has nothing to compare with, so it returns false and only records the value.
  const bool changed = dataVersion_ && *dataVersion_ != now;
  dataVersion_ = now;
  return changed;
}

}  // namespace serve
