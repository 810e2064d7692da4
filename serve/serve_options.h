// zuvav-serve's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace serve {

struct ServeOptions {
  enum class Mode { Web, Ssh, Accounts, Help } mode = Mode::Web;
  HostSettings host;
  std::optional<std::filesystem::path> launcher;  // --zuvav; else beside zuvav-serve
  // The keeper's command and its name, for `accounts` (list | remove NAME | ...).
  std::vector<std::string> accountsCommand;
  bool requireSandbox = false;  // --require-sandbox: no Landlock, no host
  std::string error;  // set when the command line is wrong
};

ServeOptions parseServeOptions(const std::vector<std::string>& arguments);
std::string serveHelpText();

}  // namespace serve
