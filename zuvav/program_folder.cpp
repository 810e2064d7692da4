// Where the launcher finds title and combat. An install keeps them off the
// PATH, so the launcher looks there first: a `combat` or `title` of some
// other package beside an installed launcher is never the game's.
#include "program_folder.h"

#include <array>
#include <string_view>
#include <unistd.h>

#include "zuvav/game_build.h"

namespace zuvav {
namespace {

constexpr std::array<std::string_view, 2> kPrograms = {"title", "combat"};

bool holdsThePrograms(const std::filesystem::path& folder) {
  for (const std::string_view program : kPrograms) {
    if (::access((folder / program).c_str(), X_OK) != 0) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path ownFolder(const std::filesystem::path& fallback) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return fallback;
  return self.parent_path();
}

std::filesystem::path programsFolder(const std::filesystem::path& launcherFolder,
                                     const std::filesystem::path& installed) {
  const std::filesystem::path candidate = (launcherFolder / installed).lexically_normal();
  return holdsThePrograms(candidate) ? candidate : launcherFolder;
}

std::filesystem::path programsFolder(const std::filesystem::path& launcherFolder) {
  return programsFolder(launcherFolder, std::filesystem::path(build::kProgramsFromLauncher));
}

}  // namespace zuvav
