// The hall of fame's screens in the database.
#include "fame_screens.h"

#include "game/hall_of_fame_record.h"

namespace serve {

// Stores screens by player key and record line, and finds them again. keep writes the row and
// trims the player's rows in one transaction, so no reader sees more than the limit.
void FameScreens::keep(std::string_view key, std::string_view line, const FameScreen& s) {
  db_.write([&] {
    // The time is stored in whole milliseconds: 1.5 seconds becomes 1500, and find divides it
    // back.
    db_.query("INSERT OR REPLACE INTO fame_screens (name_key, line, screen, recording, at_ms, seen) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .with(key, line, s.screen, s.recording, static_cast<std::int64_t>(s.seconds * 1000) , s.seen)
        .run();
    // Runs after the insert so that the new row is counted; among equal seen times the higher
    // rowid stays.
    db_.query("DELETE FROM fame_screens WHERE name_key = ?1 AND rowid NOT IN "
              "(SELECT rowid FROM fame_screens WHERE name_key = ?1 ORDER BY seen DESC, rowid DESC LIMIT ?2)")
        .with(key, static_cast<std::int64_t>(game::kMaxRecords))
        .run();
  });
}

std::optional<FameScreen> FameScreens::find(std::string_view key, std::string_view line) {
  return db_.read([&]() -> std::optional<FameScreen> {
    Query row = db_.query("SELECT screen, recording, at_ms, seen FROM fame_screens WHERE name_key = ?1 AND line = ?2");
    if (!row.with(key, line).next()) return std::nullopt;
    return FameScreen{row.text(0), row.text(1), static_cast<double>(row.integer(2)) / 1000, row.integer(3)};
  });
}

}  // namespace serve
