// The game's command line and environment.
#include "game_command.h"

namespace serve {

GameCommand::GameCommand(const std::filesystem::path& launcher, const std::filesystem::path& folder,
                         std::string_view term)
    : folder_(folder.string()),
      // The player sees their game named, never the host's paths.
      arguments_{launcher.string(), "--dir", folder_, "--folder-name", folder.filename().string()},
      environment_{"TERM=" + std::string(term), "LANG=C.UTF-8", "HOME=" + folder_,
                   "PATH=/usr/local/bin:/usr/bin:/bin"} {
  for (std::string& a : arguments_) argv_.push_back(a.data());
  argv_.push_back(nullptr);
  for (std::string& e : environment_) envp_.push_back(e.data());
  envp_.push_back(nullptr);
}

}  // namespace serve
