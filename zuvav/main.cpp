// The launcher on the real terminal.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/files.h"
#include "console/run_on_terminal.h"
#include "console/terminal_check.h"
#include "error_output.h"
#include "folder_lock.h"
#include "launcher.h"
#include "options.h"
#include "posix_runner.h"
#include "scores_command.h"
#include "program_folder.h"

namespace {

// The terminal's height now; 24 when it cannot be told.
int terminalRows() {
  winsize size{};
  for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  }
  return 24;
}

}  // namespace

int main(int argc, char** argv) {
  const zuvav::Options options = zuvav::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    zuvav::tellError(options.error);
    std::fputs("Try 'zuvav --help'.\n", stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(zuvav::helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(zuvav::versionText().c_str(), stdout);
    return 0;
  }
  const auto folder = options.gameFolder ? options.gameFolder
                                         : zuvav::defaultGameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    zuvav::tellError("no home folder to keep the game in; name one with --dir");
    return 1;
  }
  // A host names the player's folder rather than showing its own paths.
  const std::string shown = options.folderName.value_or(folder->string());
  // The hall of fame is printed for a script as for a player, on any terminal or none.
  if (options.scores) return zuvav::printScores(*folder, shown);
  // A terminal the game cannot use is refused before the game's folder is made or touched.
  console::CheckedTerminal terminal(std::getenv("TERM"));
  if (const std::optional<std::string>& refusal = terminal.refusal()) {
    zuvav::tellError(*refusal);
    return 1;
  }
  // A game nobody could see or play is refused before anything is made or changed.
  if (const std::optional<std::string> refusal = console::standardStreamsRefusal()) {
    zuvav::tellError(*refusal);
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error || !std::filesystem::is_directory(*folder)) {
    zuvav::tellError(zuvav::unusableFolderText(shown, error ? error.message() : "not a folder"));
    return 1;
  }
  const std::filesystem::path programs =
      options.programsFolder ? *options.programsFolder
                             : zuvav::programsFolder(zuvav::ownFolder(std::filesystem::absolute(argv[0]).parent_path()));

  // While a program of the game runs, the terminal's keys are that
  // program's; a hang-up, Ctrl-C or termination ends the launcher at its
  // next key wait, with every file already written. Whatever the launcher
  // has to say at its end, a refusal too, is said once the terminal is the
  // shell's again.
  std::optional<zuvav::FolderLock> lock;  // held until the launcher ends
  return console::runLauncherOnTerminal(std::move(terminal), [&](console::Console& console) -> console::ProgramEnd {
    lock = zuvav::FolderLock::take(*folder, zuvav::waitForTheLastFight());
    if (!lock->held()) return {zuvav::refusalStatus(*lock), zuvav::errorMessage(zuvav::refusalText(*lock, shown))};
    const console::FileStore files(std::filesystem::absolute(*folder));
    zuvav::PosixRunner runner(std::filesystem::absolute(programs));
    zuvav::Launcher launcher{console, files, runner, terminalRows};
    launcher.folderName = options.folderName.value_or("");
    const zuvav::stages::End end = zuvav::runLauncher(launcher);
    return {end.status, end.report.empty() ? std::string() : zuvav::errorMessage(end.report)};
  });
}
