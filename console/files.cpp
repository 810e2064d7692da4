// File operations with POSIX calls, so that every failure has its error
// number and a replaced file is never seen half written.
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_calls.h"

namespace console {

FatalError::FatalError(std::string reasonText, std::string fileName, std::string detail)
    : std::runtime_error(reasonText + ": " + fileName + (detail.empty() ? "" : ", " + detail)),
      reason(std::move(reasonText)),
      file(std::move(fileName)) {}

std::string errorReason(int error) {
  switch (error) {
    case ENOENT: return "File not found";
    case EACCES:
    case EPERM: return "Permission denied";
    case EROFS: return "Disk is read-only";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EFBIG: return "File too large";
    case EISDIR: return "Not a file";
    case EIO: return "Device I/O error";
    case ELOOP: return "A link, not a file";  // a file opened without following links
    default: return std::strerror(error);
  }
}

namespace {

[[noreturn]] void fail(int error, std::string_view name) { throw FatalError(errorReason(error), std::string(name)); }

}  // namespace

std::string FileStore::read(std::string_view name) const {
  std::string content = readFront(name, kMaxFileSize + 1);
  if (content.size() > kMaxFileSize) fail(EFBIG, name);
  return content;
}

std::string FileStore::readFront(std::string_view name, std::size_t limit) const {
  // O_NONBLOCK: opening a named pipe that nobody writes to would otherwise
  // wait for ever; it has no effect on the regular files read below.
  // O_NOFOLLOW: a link is refused (ELOOP), so nothing of what it points to
  // is read or shown.
  const FileDescriptor fd(::open(path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) fail(errno, name);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(errno, name);
  if (!S_ISREG(info.st_mode)) fail(EISDIR, name);
  std::string content;
  char buffer[16384];
  while (content.size() < limit) {
    const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - content.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, name);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

// A link is there, wherever it points: reading it is refused by name.
bool FileStore::exists(std::string_view name) const {
  struct stat info {};
  return ::lstat(path(name).c_str(), &info) == 0;
}

std::optional<FileStore::Identity> FileStore::identity(std::string_view name) const {
  struct stat info {};
  if (::lstat(path(name).c_str(), &info) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool FileStore::holds(std::string_view name, std::string_view content) const {
  try {
    return read(name) == content;
  } catch (const FatalError&) {
    return false;
  }
}

namespace {

// The temporary file of a replacement: hidden, beside its file, named for
// it and for the writer's process, so that a writer killed half way leaves
// a file the launcher can tell and remove.
std::filesystem::path temporaryFor(const std::filesystem::path& folder, std::string_view name) {
  return folder / ("." + std::string(name) + "." + std::to_string(::getpid()) + ".tmp");
}

// A leftover of a process that had our number and was killed, taken away
// only when it is in the way, which it almost never is.
void removeLeftover(const std::filesystem::path& temporary) { ::unlink(temporary.c_str()); }

// `temporary` made a second name of the regular file `source`. A file the
// game replaced is on the disk since; one written otherwise, whose content
// may still be in memory only, is written out first, and the folder's
// flush after the batch, which waits for the disk, covers it (an fsync here
// would make the disk empty its cache once more for every such file).
// False, with nothing made, where the file system has no second names or
// the source cannot serve: the caller writes a copy.
bool linkTemporary(const std::filesystem::path& source, const std::filesystem::path& temporary) {
  const FileDescriptor fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  constexpr unsigned kWriteOut = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ::sync_file_range(fd.get(), 0, 0, kWriteOut) != 0) {
    return false;
  }
  if (::link(source.c_str(), temporary.c_str()) == 0) return true;
  if (errno != EEXIST) return false;
  removeLeftover(temporary);
  return ::link(source.c_str(), temporary.c_str()) == 0;
}

}  // namespace

int FileStore::replaceOne(const Replacement& file) const {
  const std::filesystem::path target = path(file.name);
  if (!file.sameAs.empty()) {
    const std::optional<Identity> source = identity(file.sameAs);
    if (source && source == identity(file.name)) return kAlreadySo;
  }
  const std::filesystem::path temporary = temporaryFor(folder_, file.name);
  const bool linked = !file.sameAs.empty() && linkTemporary(path(file.sameAs), temporary);
  FileDescriptor fd;
  if (!linked) {
    const auto create = [&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); };
    fd.reset(create());
    if (!fd.valid() && errno == EEXIST) {
      removeLeftover(temporary);
      fd.reset(create());
    }
    if (!fd.valid()) return errno;
  }
  int error = writeFault_ ? writeFault_(file.name) : 0;
  if (!linked) {
    if (error == 0 && !writeAll(fd.get(), file.content)) error = errno;
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (!fd.close() && error == 0) error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

// The renames themselves reach the disk only with the folder.
void FileStore::flushFolder() const {
  const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
}

void FileStore::replace(std::span<const Replacement> files) const {
  bool mustFlush = false;
  for (const Replacement& file : files) {
    const int result = replaceOne(file);
    if (result < 0) continue;  // already so
    if (result != 0) {
      if (mustFlush) flushFolder();
      fail(result, file.name);
    }
    mustFlush = mustFlush || file.mustLast;
  }
  if (mustFlush) flushFolder();
}

void FileStore::remove(std::string_view name) const {
  if (::unlink(path(name).c_str()) != 0) fail(errno, name);
}

}  // namespace console
