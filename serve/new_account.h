// Making a player's account: the account in the database and the game
// folder on the disk, both or neither. Whether a name is taken is decided
// by the accounts alone. A folder already there under the name (an account
// removed by the keeper leaves its game behind) never passes to the new
// player: an empty one is taken over, anything else is moved to
// removed/NAME.TIME first, where no player's name reaches it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "database.h"
#include "player_name.h"

namespace serve {

enum class NewAccount { Made, Taken };

// Adds the account (made at `now`) and its folder. On failure neither is
// left (a folder made for it is removed) and the exception goes on:
// DatabaseError, std::filesystem::filesystem_error, std::runtime_error.
NewAccount makeAccount(Database& db, const std::filesystem::path& data, const PlayerName& name,
                       const std::string& hash, std::int64_t now);

}  // namespace serve
