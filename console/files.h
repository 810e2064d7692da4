// Files in the game's folder: read whole, replaced atomically, deleted. Any
// failure is a FatalError that names the failure and the file.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

// A failure the program cannot go on from. what() is the message the player
// sees, such as "File not found: CHARACTR.BAK".
struct FatalError : std::runtime_error {
  FatalError(std::string reason, std::string file, std::string detail = {});
  std::string reason;  // "File not found", "Disk full", "Input past end of file", ...
  std::string file;    // "CHARACTR.BAK"
};

// The short reason for a system error number ("Disk full" for ENOSPC).
std::string errorReason(int error);

class FileStore {
 public:
  // Files larger than this are refused: no file of the game comes near it.
  static constexpr std::size_t kMaxFileSize = 1 << 20;

  explicit FileStore(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}

  // The whole file. Throws FatalError when it is missing, unreadable or too large.
  std::string read(std::string_view name) const;
  // At most the first `limit` bytes of the file, for a file that is of use
  // in part. Throws FatalError as read() does, but never for the size.
  std::string readFront(std::string_view name, std::size_t limit) const;
  bool exists(std::string_view name) const;
  // Replaces the file whole: the content goes to a temporary file in the
  // same folder, is flushed to the disk, then renamed over the old file. On
  // any failure the old file stays as it was and FatalError is thrown.
  void replace(std::string_view name, std::string_view content) const;
  // Removes the file. Throws FatalError when it cannot.
  void remove(std::string_view name) const;

  // Tests make writes fail: the hook gets the file name and returns an error
  // number (ENOSPC, say) to fail with, or 0 to write normally.
  void setWriteFault(std::function<int(std::string_view name)> fault) { writeFault_ = std::move(fault); }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path path(std::string_view name) const { return folder_ / std::string(name); }

  std::filesystem::path folder_;
  std::function<int(std::string_view)> writeFault_;
};

}  // namespace console
