// Accounts in the accounts table.
#include "accounts.h"

#include "password.h"
#include "player_name.h"

namespace serve {
namespace {

// The columns are read by position, so every SELECT whose rows come here must list name, hash,
// locked, generation and created in this order. A NULL created stays an empty optional instead of
// turning into day 0.
Account accountOf(const Query& row) {
  Account account{row.text(0), row.text(1), row.integer(2) != 0, row.integer(3), std::nullopt};
  if (!row.isNull(4)) account.created = row.integer(4);
  return account;
}

}  // namespace

Accounts::Accounts(Database& db) : db_(db) {}

// The key is compared as given; callers pass the name's key form, not the name as displayed.
std::optional<Account> Accounts::find(std::string_view key) {
  return db_.read([&]() -> std::optional<Account> {
    Query row = db_.query("SELECT name, hash, locked, generation, created FROM accounts WHERE name_key = ?1");
    row.with(key);
    if (!row.next()) return std::nullopt;
    return accountOf(row);
  });
}

std::size_t Accounts::size() {
  return db_.read([&] {
    Query count = db_.query("SELECT count(*) FROM accounts");
    return count.next() ? static_cast<std::size_t>(count.integer(0)) : 0;
  });
}

std::vector<Account> Accounts::all() {
  return db_.read([&] {
    std::vector<Account> accounts;
    Query rows = db_.query("SELECT name, hash, locked, generation, created FROM accounts ORDER BY name_key");
    while (rows.next()) accounts.push_back(accountOf(rows));
    return accounts;
  });
}

// A name already taken leaves its row untouched and gives false, since no row changed. The
// account's generation is not written: a new row starts with the column's default.
bool Accounts::add(const Account& account) {
  return db_.write([&] {
    db_.query("INSERT INTO accounts (name_key, name, hash, locked, created) VALUES (?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT (name_key) DO NOTHING")
        .with(nameKey(account.name), account.name, account.hash, account.locked ? 1 : 0, account.created)
        .run();
    return db_.changes() == 1;
  });
}

bool Accounts::remove(std::string_view key) {
  return db_.write([&] {
    db_.query("DELETE FROM accounts WHERE name_key = ?1").with(key).run();
    return db_.changes() == 1;
  });
}

// The generation rises with every call, even when the hash is the same as before.
bool Accounts::setPassword(std::string_view key, const std::string& hash) {
  return db_.write([&] {
    db_.query("UPDATE accounts SET hash = ?2, generation = generation + 1 WHERE name_key = ?1").with(key, hash).run();
    return db_.changes() == 1;
  });
}

// The flag doubles as the step of the generation: locking takes 4 to 5, unlocking leaves it at 5.
// The result tells whether the account exists, not whether its state changed, so unlocking an open
// account also gives true.
bool Accounts::setLocked(std::string_view key, bool locked) {
  return db_.write([&] {
    db_.query("UPDATE accounts SET locked = ?2, generation = generation + ?2 WHERE name_key = ?1")
        .with(key, locked ? 1 : 0)
        .run();
    return db_.changes() == 1;
  });
}

void Accounts::verify() {
  db_.read([&] {
    Query rows = db_.query("SELECT name_key, name, hash FROM accounts");
    while (rows.next()) {
      const std::string key = rows.text(0);
      const std::string name = rows.text(1);
      const std::optional<PlayerName> checked = checkStoredName(name);
      if (!checked) throw AccountsError("an account's name could not name a game folder");
      // An account is looked up by name_key, so one filed under a key that its name does not
      // produce could not be found by that name.
      if (checked->key != key) throw AccountsError("the account " + name + " is filed under another name");
      if (!password::isHash(rows.text(2))) throw AccountsError("the account " + name + " has no Argon2id hash");
    }
  });
}

}  // namespace serve
