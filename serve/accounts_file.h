// The accounts file of older hosts: one line per player, the name and the
// Argon2id hash of the password, separated by a tab (names hold no tab),
// under a first line that names the format. A host finds it in its data
// folder at its first start with a database, moves its accounts into the
// database and keeps the file as accounts.bak.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "accounts.h"

namespace serve {

inline constexpr std::string_view kAccountsFormatLine = "vornal-keeper accounts 1";
inline constexpr std::size_t kMaxAccountsFileSize = 64 << 20;

// The file's accounts. Throws AccountsError naming the line for anything
// that is wrong with it, so that a damaged file is never half moved.
std::vector<Account> readAccountsFile(const std::filesystem::path& file);

inline constexpr std::string_view kAccountsFile = "accounts";
inline constexpr std::string_view kAccountsBackup = "accounts.bak";

// Moves DATA/accounts into the database, once: its accounts are added in
// one transaction with a fact that says so, then the file is renamed to
// accounts.bak. A host stopped between the two renames the file at its
// next start, without adding anything twice. Returns how many accounts were
// moved (0 when there was no file). Throws AccountsError for a damaged file
// or a name the database already holds, DatabaseError when it cannot write.
std::size_t moveAccountsFile(Database& db, const std::filesystem::path& data);

}  // namespace serve
