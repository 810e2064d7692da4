// The launcher's lines on its standard error.
#include "error_output.h"

#include "console/text.h"

namespace zuvav {

// Turns a message into a prefixed line and writes it to a stream: tellError calls errorLine, which
// calls errorMessage, where the text passes through console::visible.
std::string errorMessage(std::string_view message) { return "zuvav: " + console::visible(message); }

std::string errorLine(std::string_view message) { return errorMessage(message) + "\n"; }

void tellError(std::string_view message, std::FILE* errors) {
  const std::string line = errorLine(message);
  std::fwrite(line.data(), 1, line.size(), errors);
  std::fflush(errors);
}

// Path and reason go in raw; errorMessage makes them visible.
std::string unusableFolderText(const std::filesystem::path& folder, std::string_view reason) {
  return "cannot use the game folder " + folder.string() + ": " + std::string(reason);
}

}  // namespace zuvav
