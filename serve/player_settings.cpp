// A player's settings in the database.
#include "player_settings.h"

namespace serve {

bool PlayerSettings::refusesWatchers(std::string_view key) {
  return db_.read([&] {
    Query row = db_.query("SELECT refuses_watchers FROM accounts WHERE name_key = ?1");
    // Without an account there is no row, and the answer is false; the column is read only after
    // next() has found one.
    return row.with(key).next() && row.integer(0) != 0;
  });
}

bool PlayerSettings::setRefusesWatchers(std::string_view key, bool refuses) {
  return db_.write([&] {
    db_.query("UPDATE accounts SET refuses_watchers = ?2 WHERE name_key = ?1").with(key, refuses ? 1 : 0).run();
    // Asked inside the same write, right after the UPDATE, so the count belongs to that statement.
    return db_.changes() > 0;
  });
}

}  // namespace serve
