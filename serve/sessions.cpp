// Sessions in the sessions table.
#include "sessions.h"

#include "secret_token.h"

namespace serve {

Sessions::Sessions(Database& db, WallClock clock, std::chrono::seconds lifetime, std::size_t maxSessions)
    : db_(db), clock_(std::move(clock)), lifetime_(lifetime), maxSessions_(maxSessions) {}

std::size_t Sessions::tokenLength() { return token::length(); }

// Does its clearing and the insert in one write. Of the player's own sessions the newest
// kMaxPerPlayer - 1 stay, so the new one makes it kMaxPerPlayer at most; LIMIT -1 means no limit,
// which SQLite wants before an OFFSET.
std::string Sessions::open(std::string_view playerKey) {
  const token::Made made = token::make();
  db_.write([&] {
    const std::int64_t now = clock_();
    // The same edge as in check: with a lifetime of 100, a session opened at 900 is over at 1000.
    db_.query("DELETE FROM sessions WHERE opened <= ?1").with(now - lifetime_.count()).run();
    // Room for the new one among the player's own.
    db_.query("DELETE FROM sessions WHERE selector IN (SELECT selector FROM sessions WHERE name_key = ?1 "
              "ORDER BY opened DESC, rowid DESC LIMIT -1 OFFSET ?2)")
        .with(playerKey, static_cast<std::int64_t>(kMaxPerPlayer) - 1)
        .run();
    db_.query("INSERT INTO sessions (selector, validator_hash, name_key, opened) VALUES (?1, ?2, ?3, ?4)")
        .with(Bytes{made.selector}, Bytes{made.validatorHash}, playerKey, now)
        .run();
    // Rows are numbered in the order they came: the newest maxSessions stay.
    db_.query("DELETE FROM sessions WHERE rowid <= (SELECT max(rowid) FROM sessions) - ?1")
        .with(static_cast<std::int64_t>(maxSessions_))
        .run();
  });
  // The text goes only to the caller; the table got the selector and the hash.
  return made.text;
}

// Gives the player's key for a valid token. The selector finds the row, the hash proves the rest,
// and the age comes last. The join leaves out sessions whose account is locked or gone.
std::optional<std::string> Sessions::check(std::string_view text) {
  const std::optional<token::Parsed> parsed = token::parse(text);
  if (!parsed) return std::nullopt;
  return db_.read([&]() -> std::optional<std::string> {
    Query row = db_.query(
        "SELECT s.validator_hash, s.name_key, s.opened FROM sessions AS s JOIN accounts AS a USING (name_key) "
        "WHERE s.selector = ?1 AND a.locked = 0");
    row.with(Bytes{parsed->selector});
    if (!row.next() || !token::sameHash(row.blob(0), parsed->validatorHash)) return std::nullopt;
    if (clock_() - row.integer(2) >= lifetime_.count()) return std::nullopt;
    return row.text(1);
  });
}

// The validator must match here too, so knowing a selector is not enough to end a session.
void Sessions::close(std::string_view text) {
  const std::optional<token::Parsed> parsed = token::parse(text);
  if (!parsed) return;
  db_.write([&] {
    // Copied out of the row, so that the Query can end with the inner block before the DELETE on
    // the same table.
    std::string hash;
    {
      Query row = db_.query("SELECT validator_hash FROM sessions WHERE selector = ?1");
      row.with(Bytes{parsed->selector});
      if (!row.next()) return;
      hash = row.blob(0);
    }
    if (!token::sameHash(hash, parsed->validatorHash)) return;
    db_.query("DELETE FROM sessions WHERE selector = ?1").with(Bytes{parsed->selector}).run();
  });
}

// Goes by the player and needs no token.
void Sessions::closeAllOf(std::string_view playerKey) {
  db_.write([&] { db_.query("DELETE FROM sessions WHERE name_key = ?1").with(playerKey).run(); });
}

// Counts rows, including expired ones that no open has cleared yet.
std::size_t Sessions::size() {
  return db_.read([&] {
    Query count = db_.query("SELECT count(*) FROM sessions");
    return count.next() ? static_cast<std::size_t>(count.integer(0)) : 0;
  });
}

}  // namespace serve
