// Printing the hall of fame, and telling why it cannot be.
#include "scores_command.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "console/files.h"
#include "console/system_calls.h"
#include "error_output.h"
#include "hall_of_fame.h"
#include "pending_records.h"

namespace zuvav {
namespace {

std::string folderReason(int error) {
  if (error == ENOENT) return "no such folder";
  if (error == ENOTDIR) return "not a folder";
  return console::errorReason(error);
}

std::string cannotRead(std::string_view shownAs, std::string_view reason) {
  return "cannot read the hall of fame in " + std::string(shownAs) + ": " + std::string(reason);
}

// Records that wait in SCORES.NEW are in no table yet: they are counted.
std::string waitingNote(const console::FileStore& files) {
  try {
    const std::size_t waiting = pendingRecords(files).size();
    if (waiting == 0) return {};
    return std::to_string(waiting) + (waiting == 1 ? " record waits" : " records wait") + " in " +
           std::string(kPendingScoresFile) + " for the hall of fame; the next start adds " +
           (waiting == 1 ? "it" : "them") + ".\n";
  } catch (const console::FatalError& error) {
    return std::string(kPendingScoresFile) + " cannot be read: " + error.what() + ".\n";
  }
}

}  // namespace

std::optional<std::string> scoresProblem(const std::filesystem::path& folder, std::string_view shownAs) {
  // The folder itself must be there and readable, so that "no record yet"
  // is never said of a folder the game cannot see into.
  const console::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return cannotRead(shownAs, folderReason(errno));
  if (::faccessat(opened.get(), ".", X_OK, AT_EACCESS) != 0) return cannotRead(shownAs, folderReason(errno));
  const HallOfFame hall = loadHallOfFame(console::FileStore(folder));
  if (!hall.problem.empty()) return cannotRead(shownAs, hall.problem);
  return std::nullopt;
}

int printScores(const std::filesystem::path& folder, std::string_view shownAs, std::FILE* out, std::FILE* errors) {
  if (const std::optional<std::string> problem = scoresProblem(folder, shownAs)) {
    tellError(*problem, errors);
    return 1;
  }
  const console::FileStore files(folder);
  std::string report = scoresReport(loadHallOfFame(files));
  report += waitingNote(files);
  std::fwrite(report.data(), 1, report.size(), out);
  return 0;
}

}  // namespace zuvav
