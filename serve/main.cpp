// zuvav-serve: the game's host for many players.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "account_admin.h"
#include "data_folder.h"
#include "host.h"
#include "log.h"
#include "password.h"
#include "sandbox.h"
#include "serve_options.h"
#include "ssh_login.h"

namespace {

// The folder this program lies in, for the launcher beside it.
std::filesystem::path ownFolder(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self.parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

// Every player holds a socket and a terminal: as many descriptors as the
// system allows this process.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  serve::ServeOptions options = serve::parseServeOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.mode == serve::ServeOptions::Mode::Help) {
    std::fputs(serve::serveHelpText().c_str(), stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "zuvav-serve: %s\nTry 'zuvav-serve --help'.\n", options.error.c_str());
    return 2;
  }
  if (!serve::password::start()) {
    std::fputs("zuvav-serve: libsodium cannot start (no random source)\n", stderr);
    return 1;
  }
  options.host.dataFolder = std::filesystem::absolute(options.host.dataFolder);
  options.host.launcher =
      std::filesystem::absolute(options.launcher ? *options.launcher : ownFolder(argv[0]) / "zuvav");
  options.host.sandbox = serve::probeSandbox();
  if (options.requireSandbox && options.host.sandbox.landlockAbi == 0) {
    std::fputs("zuvav-serve: this kernel has no Landlock to wall the games in (--require-sandbox)\n", stderr);
    return 1;
  }
  if (options.mode == serve::ServeOptions::Mode::Ssh) {
    return serve::runSshLogin(options.host.dataFolder, options.host.launcher, options.host.hashCost);
  }
  if (options.mode == serve::ServeOptions::Mode::Accounts) {
    return serve::runAccountsCommand(options.host.dataFolder, options.accountsCommand, options.host.hashCost, stdout,
                                     stderr);
  }
  try {
    serve::prepareDataFolder(options.host.dataFolder);
    raiseDescriptorLimit();
    // A damaged database (or accounts file to move) stops the host here.
    const std::unique_ptr<serve::Database> db = serve::openDatabase(options.host.dataFolder);
    serve::logLine(serve::describeSandbox(options.host.sandbox));
    serve::Host host(options.host, *db);
    const unsigned short port = host.start();
    // The first line on the standard output, for whoever started the host.
    std::printf("listening on %s port %u\n", options.host.address.c_str(), static_cast<unsigned>(port));
    std::fflush(stdout);
    host.run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zuvav-serve: %s\n", error.what());
    return 1;
  }
  return 0;
}
