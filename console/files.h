// Files in the game's folder: read whole, replaced atomically, deleted. Any
// failure is a FatalError that names the failure and the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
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

  // The whole file. Throws FatalError when it is missing, unreadable, too
  // large, or no regular file: a folder, a named pipe (never waited on) or a
  // symbolic link (never followed: "A link, not a file").
  std::string read(std::string_view name) const;
  // At most the first `limit` bytes of the file, for a file that is of use
  // in part. Throws FatalError as read() does, but never for the size.
  std::string readFront(std::string_view name, std::size_t limit) const;
  // Whether the name stands for anything, a link included.
  bool exists(std::string_view name) const;
  // One file of a batch of replacements: `name` gets `content`. With
  // `sameAs`, another file of the folder that holds `content` already, `name`
  // becomes a second name of that file instead: nothing is copied or written,
  // and removing either name leaves the other whole. Where the folder's
  // file system gives no second names, `content` is written as a copy.
  // `mustLast` false marks a name whose loss in a crash loses nothing (a
  // second name of a file on the disk, made again before every use): a
  // batch that renames nothing else does not wait for the disk.
  struct Replacement {
    std::string_view name;
    std::string_view content;
    std::string_view sameAs = {};
    bool mustLast = true;
  };

  // Replaces the file whole: the content goes to a temporary file in the
  // same folder, is flushed to the disk, then renamed over the old file. On
  // any failure the old file stays as it was and FatalError is thrown.
  void replace(std::string_view name, std::string_view content) const { replace({{name, content}}); }
  // Replaces the files in the order given, each as above (its new content
  // on the disk before its rename, so every file is old or new, never half),
  // with one flush of the folder after the last rename (when any of them
  // must last). The first failure stops the batch with FatalError naming
  // its file: the files before it are replaced, it and those after it stay
  // as they were.
  void replace(std::span<const Replacement> files) const;
  void replace(std::initializer_list<Replacement> files) const { replace(std::span(files.begin(), files.size())); }
  // Whether the file holds exactly `content`; false when it is missing or
  // cannot be read.
  bool holds(std::string_view name, std::string_view content) const;

  // Which file a name stands for: a replace gives the name a new one, so two
  // looks tell whether the file was replaced between them.
  struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  // Nothing when the name stands for no file.
  std::optional<Identity> identity(std::string_view name) const;
  // Removes the file. Throws FatalError when it cannot.
  void remove(std::string_view name) const;

  // Tests make writes fail: the hook gets the file name and returns an error
  // number (ENOSPC, say) to fail with, or 0 to write normally.
  void setWriteFault(std::function<int(std::string_view name)> fault) { writeFault_ = std::move(fault); }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path path(std::string_view name) const { return folder_ / std::string(name); }
  // One replacement of a batch: 0 once renamed, kAlreadySo when the name
  // stands for the file it is to be already, or the error number it failed with.
  static constexpr int kAlreadySo = -1;
  int replaceOne(const Replacement& file) const;
  void flushFolder() const;

  std::filesystem::path folder_;
  std::function<int(std::string_view)> writeFault_;
};

}  // namespace console
