// The host's database: one SQLite file in the data folder that the host,
// each ssh sign-in and the keeper's `accounts` commands open at once. It
// is written in WAL mode (readers never wait for the writer), each writer
// waits a bounded time for another's transaction, and the file is the
// host's own user's only (mode 0600; SQLite gives its -wal and -shm files
// the same mode). Its tables are built by a list of steps, one per schema
// version, so that a later host can add steps and older files catch up.
//
// Every statement is prepared once with its values bound as parameters,
// never written into the text. One lock serialises the users of a
// Database, so that threads may share it.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace serve {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One step of the schema: the statements that take a file from the version
// before to this one.
struct SchemaStep {
  int version;
  std::string_view statements;
};

// Raw bytes to bind as a BLOB (a text is bound as TEXT).
struct Bytes {
  std::string_view data;
};

// A prepared statement, reset when it goes out of scope so that the next
// user finds it clean.
class Query {
 public:
  Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Binds the values to ?1, ?2, ... in order.
  template <typename... Values>
  Query& with(const Values&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }
  // Steps once: true when a row is there to read.
  bool next();
  // Steps to the end (for statements that return no rows).
  void run();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::string blob(int column) const;
  bool isNull(int column) const;

 private:
  void bind(int index, std::int64_t value);
  void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, std::string_view text);
  void bind(int index, const std::string& text) { bind(index, std::string_view(text)); }
  void bind(int index, const char* text) { bind(index, std::string_view(text)); }
  void bind(int index, Bytes bytes);
  void bind(int index, std::nullopt_t);
  // A value or NULL.
  template <typename T>
  void bind(int index, const std::optional<T>& value) {
    if (value) {
      bind(index, *value);
    } else {
      bind(index, std::nullopt);
    }
  }
  [[noreturn]] void fail(const char* what) const;

  sqlite3* db_;
  sqlite3_stmt* statement_;
};

class Database {
 public:
  static constexpr std::chrono::milliseconds kBusyTimeout{2000};

  // Opens the file (made with mode 0600 when missing), checks that it is
  // whole and the host's own, and brings its schema up to the last step.
  // Throws DatabaseError naming what is wrong: a damaged or foreign file,
  // one made by a newer host, one that cannot be opened.
  Database(const std::filesystem::path& file, std::span<const SchemaStep> schema);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // How much a write must survive: Normal survives the process being
  // killed; Full also a power cut (the log is flushed at the commit), for
  // what cannot be made again, like an account.
  enum class Durability { Normal, Full };

  // Runs `work` in one transaction under the lock: BEGIN IMMEDIATE (the
  // write lock is taken first, so that two writers never deadlock), then
  // COMMIT; ROLLBACK when `work` throws, and the exception goes on. A
  // write inside another is a savepoint of it: undone alone when it
  // throws, kept only if the outer one commits, with the outer's durability.
  template <typename Work>
  auto write(Work&& work, Durability durability = Durability::Normal) {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    Transaction transaction(*this, durability);
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      transaction.commit();
    } else {
      auto result = work();
      transaction.commit();
      return result;
    }
  }
  // Runs `work` under the lock, its reads seeing one state of the file.
  template <typename Work>
  auto read(Work&& work) {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    ReadTransaction transaction(*this);
    return work();
  }

  // A prepared statement, for use inside write() or read().
  Query query(std::string_view sql);
  // Rows changed by the last statement.
  std::int64_t changes() const;

  // Whether another process has committed to the file since the last call
  // (SQLite's data_version: a read of shared memory, no file access).
  bool changedElsewhere();

  int schemaVersion();
  const std::filesystem::path& file() const { return file_; }

 private:
  class Transaction {
   public:
    Transaction(Database& db, Durability durability);
    ~Transaction();
    void commit();

   private:
    Database& db_;
    Durability durability_;
    bool done_ = false;
  };
  class ReadTransaction {
   public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();

   private:
    Database& db_;
    bool nested_;
  };

  void execute(std::string_view sql);
  void check(int code, std::string_view what) const;
  void checkWhole();
  void migrate(std::span<const SchemaStep> schema);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  std::recursive_mutex lock_;
  std::optional<std::int64_t> dataVersion_;
  int depth_ = 0;  // nested transactions run inside the outer one
};

}  // namespace serve
