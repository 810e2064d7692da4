// Device cookies in the device_cookies table.
#include "device_cookies.h"

#include "secret_token.h"

namespace serve {

// Keeps a row for each cookie, looked up by its selector and proved by the hash of its validator.
// issue adds a row, take counts one attempt against it, and forget removes it once the validator
// matches. Each works inside Database::write, so what it reads still holds when it writes; the
// forget inside issue becomes a savepoint of that transaction.
DeviceCookies::DeviceCookies(Database& db, WallClock clock, std::chrono::seconds lifetime, int maxFailures)
    : db_(db), clock_(std::move(clock)), lifetime_(lifetime), maxFailures_(maxFailures) {}

std::string DeviceCookies::issue(std::string_view playerKey, std::string_view sent) {
  const token::Made made = token::make();
  db_.write([&] {
    const std::int64_t now = clock_();
    forget(sent);
    db_.query("DELETE FROM device_cookies WHERE made <= ?1").with(now - lifetime_.count()).run();
    // Passes over the 15 newest rows and deletes the rest, so the insert below makes 16 at most.
    // SQLite takes OFFSET only after a LIMIT, and -1 means no limit. rowid settles cookies made in
    // the same second.
    db_.query("DELETE FROM device_cookies WHERE selector IN (SELECT selector FROM device_cookies WHERE name_key = ?1 "
              "ORDER BY made DESC, rowid DESC LIMIT -1 OFFSET ?2)")
        .with(playerKey, static_cast<std::int64_t>(kMaxPerPlayer) - 1)
        .run();
    db_.query("INSERT INTO device_cookies (selector, validator_hash, name_key, made) VALUES (?1, ?2, ?3, ?4)")
        .with(Bytes{made.selector}, Bytes{made.validatorHash}, playerKey, now)
        .run();
  });
  return made.text;
}

bool DeviceCookies::take(std::string_view cookie, std::string_view playerKey) {
  const std::optional<token::Parsed> parsed = token::parse(cookie);
  if (!parsed) return false;
  return db_.write([&] {
    std::int64_t failures = 0;
    {
      Query row = db_.query("SELECT validator_hash, name_key, made, failures FROM device_cookies WHERE selector = ?1");
      row.with(Bytes{parsed->selector});
      if (!row.next() || !token::sameHash(row.blob(0), parsed->validatorHash)) return false;
      // Expired rows are deleted only by issue, so age is checked here too.
      if (row.text(1) != playerKey || clock_() - row.integer(2) >= lifetime_.count()) return false;
      failures = row.integer(3);
    }
    // With maxFailures_ 3, attempts finding 0, 1 and 2 pass; the next finds 3 and deletes the row.
    // Returning false, unlike throwing, still commits that.
    if (failures >= maxFailures_) {
      db_.query("DELETE FROM device_cookies WHERE selector = ?1").with(Bytes{parsed->selector}).run();
      return false;
    }
    db_.query("UPDATE device_cookies SET failures = failures + 1 WHERE selector = ?1")
        .with(Bytes{parsed->selector})
        .run();
    return true;
  });
}

void DeviceCookies::forget(std::string_view cookie) {
  const std::optional<token::Parsed> parsed = token::parse(cookie);
  if (!parsed) return;
  db_.write([&] {
    std::string hash;
    {
      Query row = db_.query("SELECT validator_hash FROM device_cookies WHERE selector = ?1");
      row.with(Bytes{parsed->selector});
      if (!row.next()) return;
      hash = row.blob(0);
    }
    if (token::sameHash(hash, parsed->validatorHash)) {
      db_.query("DELETE FROM device_cookies WHERE selector = ?1").with(Bytes{parsed->selector}).run();
    }
  });
}

void DeviceCookies::forgetAllOf(std::string_view playerKey) {
  db_.write([&] { db_.query("DELETE FROM device_cookies WHERE name_key = ?1").with(playerKey).run(); });
}

}  // namespace serve
