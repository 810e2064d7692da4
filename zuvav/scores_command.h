// zuvav --scores: the hall of fame of a game folder printed as a table, for
// a script as much as for a player.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuvav {

// Why the hall of fame of `folder` cannot be printed: the folder is
// missing, is no folder or cannot be read, or SCORES.DAT cannot be read
// (it is no regular file, say). Nothing when it can be, a folder without
// SCORES.DAT included. The folder is named as `shownAs`.
std::optional<std::string> scoresProblem(const std::filesystem::path& folder, std::string_view shownAs);

// Prints the hall of fame on `out` and returns 0; or, where it cannot be
// read, says why on `errors` and returns 1.
int printScores(const std::filesystem::path& folder, std::string_view shownAs, std::FILE* out = stdout,
                std::FILE* errors = stderr);

}  // namespace zuvav
