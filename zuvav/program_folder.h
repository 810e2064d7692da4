// Where the launcher finds title and combat: in the folder an install puts
// them in, or beside the launcher as in the build tree.
#pragma once

#include <filesystem>

namespace zuvav {

// The folder of the running program (/proc/self/exe); `fallback` when that
// cannot be read.
std::filesystem::path ownFolder(const std::filesystem::path& fallback);

// The folder holding title and combat for a launcher that lies in
// `launcherFolder`: the installed programs' folder (`installed`, relative to
// the launcher's folder) when both programs are there, else the launcher's
// own folder, where the build tree links them and where a missing program
// is then reported.
std::filesystem::path programsFolder(const std::filesystem::path& launcherFolder,
                                     const std::filesystem::path& installed);

// The same, with the installed folder of this build's layout.
std::filesystem::path programsFolder(const std::filesystem::path& launcherFolder);

}  // namespace zuvav
