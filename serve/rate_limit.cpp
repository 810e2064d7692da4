// Fixed-window attempt counters in the attempts table.
#include "rate_limit.h"

namespace serve {

RateLimit::RateLimit(Database& db, WallClock clock, std::string kind, Allowance allowance)
    : db_(db), clock_(std::move(clock)), kind_(std::move(kind)), allowance_(allowance) {}

int RateLimit::used(std::string_view key, std::int64_t now) {
  Query row = db_.query("SELECT used FROM attempts WHERE kind = ?1 AND key = ?2 AND started > ?3");
  row.with(kind_, key, now - allowance_.window.count());
  return row.next() ? static_cast<int>(row.integer(0)) : 0;
}

bool RateLimit::allows(std::string_view key) {
  return db_.read([&] { return used(key, clock_()) < allowance_.attempts; });
}

// Ended windows go first; then, while the kind is still too large, the
// entries that arrived first (arrival numbers only grow, so the newest
// `maxKeys` are those above the last number less the bound).
void RateLimit::makeRoom(std::int64_t now) {
  db_.query("DELETE FROM attempts WHERE kind = ?1 AND started <= ?2")
      .with(kind_, now - allowance_.window.count())
      .run();
  Query last = db_.query("SELECT max(arrival) FROM attempts WHERE kind = ?1");
  last.with(kind_);
  if (!last.next() || last.isNull(0)) return;
  const std::int64_t keepAbove = last.integer(0) - static_cast<std::int64_t>(allowance_.maxKeys);
  db_.query("DELETE FROM attempts WHERE kind = ?1 AND arrival <= ?2").with(kind_, keepAbove).run();
}

void RateLimit::count(std::string_view key) {
  db_.write([&] {
    const std::int64_t now = clock_();
    db_.query("UPDATE attempts SET used = used + 1 WHERE kind = ?1 AND key = ?2 AND started > ?3")
        .with(kind_, key, now - allowance_.window.count())
        .run();
    if (db_.changes() > 0) return;
    // A new window: it arrives last, after room is made for it.
    db_.query("DELETE FROM attempts WHERE kind = ?1 AND key = ?2").with(kind_, key).run();
    Query next = db_.query("SELECT coalesce(max(arrival), 0) + 1 FROM attempts WHERE kind = ?1");
    next.with(kind_);
    const std::int64_t arrival = next.next() ? next.integer(0) : 1;
    db_.query("INSERT INTO attempts (kind, key, started, used, arrival) VALUES (?1, ?2, ?3, 1, ?4)")
        .with(kind_, key, now, arrival)
        .run();
    makeRoom(now);
  });
}

bool RateLimit::take(std::string_view key) {
  return db_.write([&] {
    if (used(key, clock_()) >= allowance_.attempts) return false;
    count(key);
    return true;
  });
}

void RateLimit::giveBack(std::string_view key) {
  db_.write([&] {
    db_.query("UPDATE attempts SET used = used - 1 WHERE kind = ?1 AND key = ?2 AND used > 0").with(kind_, key).run();
  });
}

void RateLimit::clear(std::string_view key) {
  db_.write([&] { db_.query("DELETE FROM attempts WHERE kind = ?1 AND key = ?2").with(kind_, key).run(); });
}

}  // namespace serve
