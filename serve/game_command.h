// How a player's game is started, the same on the web host and at the ssh
// sign-in: the launcher on the player's folder, with a clean environment
// (the terminal's type, a UTF-8 locale, the folder as HOME, a plain PATH)
// and nothing else of whoever starts it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

class GameCommand {
 public:
  GameCommand(const std::filesystem::path& launcher, const std::filesystem::path& folder, std::string_view term);

  // For execve: pointers into this command, ending in a null pointer, valid
  // while it lives. Made before a fork, so that the child allocates nothing.
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace serve
