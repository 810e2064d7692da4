// Schema version 1: accounts, sessions, device cookies, sign-in failures.
// Version 2: a player's refusal of watchers, and the hall of fame's last screens.
#include "host_schema.h"

#include <array>

namespace serve {
namespace {

// Times are seconds since the epoch (the wall clock), so that they mean the
// same after a restart and to every process that opens the file.
constexpr std::string_view kVersion1 = R"(
CREATE TABLE accounts (
  name_key TEXT PRIMARY KEY,              -- the name in lower case: what two names are compared by
  name TEXT NOT NULL,                     -- as the player signed up: also the game folder's name
  hash TEXT NOT NULL,                     -- Argon2id, libsodium's string form
  locked INTEGER NOT NULL DEFAULT 0,      -- set by the keeper: no sign-in, no game
  generation INTEGER NOT NULL DEFAULT 0,  -- raised whenever the keeper ends the player's games
  created INTEGER                         -- NULL for accounts moved from an accounts file
) STRICT;

-- Only a hash of a token's secret half is kept.
CREATE TABLE sessions (
  selector BLOB PRIMARY KEY,
  validator_hash BLOB NOT NULL,
  name_key TEXT NOT NULL REFERENCES accounts (name_key) ON DELETE CASCADE,
  opened INTEGER NOT NULL
) STRICT;
CREATE INDEX sessions_of_player ON sessions (name_key, opened);
CREATE INDEX sessions_by_age ON sessions (opened);

CREATE TABLE device_cookies (
  selector BLOB PRIMARY KEY,
  validator_hash BLOB NOT NULL,
  name_key TEXT NOT NULL REFERENCES accounts (name_key) ON DELETE CASCADE,
  made INTEGER NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0     -- wrong passwords sent with it
) STRICT;
CREATE INDEX device_cookies_of_player ON device_cookies (name_key, made);
CREATE INDEX device_cookies_by_age ON device_cookies (made);

-- Attempts counted per key in fixed windows; each kind of key is bounded
-- on its own, and the entry that arrived first is forgotten first.
CREATE TABLE attempts (
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  started INTEGER NOT NULL,
  used INTEGER NOT NULL,
  arrival INTEGER NOT NULL,
  PRIMARY KEY (kind, key)
) STRICT, WITHOUT ROWID;
CREATE INDEX attempts_by_arrival ON attempts (kind, arrival);
CREATE INDEX attempts_by_start ON attempts (kind, started);

-- What the host has done once and must not do again, by name.
CREATE TABLE facts (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
) STRICT;
)";

// The new column needs its default: SQLite refuses to add a NOT NULL column without one, and the
// accounts already there start with 0, taking watchers. Unlike sessions and device_cookies,
// fame_screens does not reference accounts, so deleting an account does not cascade to its
// screens. The primary key allows one screen for each player and line, and the index gives a
// player's screens in the order they were seen.
constexpr std::string_view kVersion2 = R"(
ALTER TABLE accounts ADD COLUMN refuses_watchers INTEGER NOT NULL DEFAULT 0;

-- The screen each record of a player's SCORES.DAT was written under, as the
-- host saw it in the game's recording; by the record's line as it stands
-- in the file. The file stays the hall of fame: a line no longer there is
-- shown nowhere.
CREATE TABLE fame_screens (
  name_key TEXT NOT NULL,
  line TEXT NOT NULL,
  screen TEXT NOT NULL,     -- the rows, one a line
  recording TEXT NOT NULL,  -- the recording's file, or ''
  at_ms INTEGER NOT NULL,   -- when in the recording, in milliseconds
  seen INTEGER NOT NULL,
  PRIMARY KEY (name_key, line)
) STRICT;
CREATE INDEX fame_screens_by_age ON fame_screens (name_key, seen);
)";

// Each step pairs a version's number with the SQL that leads to it. The order matters: the second
// step alters the accounts table that the first one creates. The array's size is written out, so
// adding a third step means raising it to 3 as well, or the code does not compile.
constexpr std::array<SchemaStep, 2> kSteps = {{{1, kVersion1}, {2, kVersion2}}};

}  // namespace

// The span copies nothing: it points at kSteps, whose texts are string literals. Both last as long
// as the program, so a caller may keep the span.
std::span<const SchemaStep> hostSchema() { return kSteps; }

}  // namespace serve
