// The players' accounts, in the database: a name, the Argon2id hash of the
// password, and what the keeper has set (locked or not). A name is unique
// by its key (lower case); the name as signed up is also the game folder's
// name, so every name read back passes the folder rules first.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"

namespace serve {

struct Account {
  std::string name;  // as the player signed up: also the game folder's name
  std::string hash;  // Argon2id, libsodium's string form
  bool locked = false;
  // Raised whenever the keeper ends the player's games (a lock, a new password).
  std::int64_t generation = 0;
  std::optional<std::int64_t> created;  // seconds since the epoch; unknown for accounts of the old file
};

struct AccountsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Accounts {
 public:
  explicit Accounts(Database& db);

  // The account of a name key (see nameKey), or nothing.
  std::optional<Account> find(std::string_view key);
  std::size_t size();
  // Every account, by name key.
  std::vector<Account> all();

  // Adds the account; false when its name is taken.
  bool add(const Account& account);
  // For the keeper; each is false when there is no such account.
  bool remove(std::string_view key);
  bool setPassword(std::string_view key, const std::string& hash);
  bool setLocked(std::string_view key, bool locked);

  // Throws AccountsError naming the first account that could not be a
  // player's (a name that could not safely name a folder, a key that is not
  // its name's, a hash that is not Argon2id): a damaged database, which the
  // host refuses to start with.
  void verify();

 private:
  Database& db_;
};

}  // namespace serve
