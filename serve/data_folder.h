// The host's data folder: the accounts file, players/ with one game folder
// per player, and a lock so that only one host uses the folder at a time.
// Everything in it is the host's own user's only (mode 0700 and 0600).
#pragma once

#include <filesystem>
#include <string_view>

namespace serve {

inline constexpr std::string_view kAccountsFile = "accounts";
inline constexpr std::string_view kPlayersFolder = "players";
inline constexpr std::string_view kHostLockFile = "host.lock";

// Creates the folder and players/ where missing and takes the host lock,
// held until the process ends. Throws std::runtime_error saying what is
// wrong (another host holds the lock, a folder cannot be made).
void prepareDataFolder(const std::filesystem::path& data);

// Makes a player's game folder (mode 0700) where missing; throws
// std::runtime_error when it cannot.
std::filesystem::path playerFolder(const std::filesystem::path& data, std::string_view folderName);

}  // namespace serve
