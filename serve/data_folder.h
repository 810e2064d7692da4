// The host's data folder: the database, players/ with one game folder per
// player, removed/ for the games of accounts that are gone, and a lock so
// that only one host uses the folder at a time. Everything in it is the
// host's own user's only (mode 0700 and 0600).
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "database.h"

namespace serve {

inline constexpr std::string_view kDatabaseFile = "host.db";
inline constexpr std::string_view kPlayersFolder = "players";
inline constexpr std::string_view kRemovedFolder = "removed";
inline constexpr std::string_view kHostLockFile = "host.lock";

// Creates the folder and players/ where missing and takes the host lock,
// held until the process ends. Throws std::runtime_error saying what is
// wrong (another host holds the lock, a folder cannot be made).
void prepareDataFolder(const std::filesystem::path& data);

// Opens the folder's database (made when missing), moves the accounts file
// of an older host into it (see moveAccountsFile) and checks every account.
// Throws DatabaseError or AccountsError for a damaged database or file.
std::unique_ptr<Database> openDatabase(const std::filesystem::path& data);

// Makes a player's game folder (mode 0700) where missing; throws
// std::runtime_error when it cannot.
std::filesystem::path playerFolder(const std::filesystem::path& data, std::string_view folderName);

}  // namespace serve
