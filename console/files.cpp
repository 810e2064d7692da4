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
  const FileDescriptor fd(::open(path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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

bool FileStore::exists(std::string_view name) const {
  struct stat info {};
  return ::stat(path(name).c_str(), &info) == 0;
}

void FileStore::replace(std::string_view name, std::string_view content) const {
  const std::filesystem::path target = path(name);
  const std::filesystem::path temporary =
      path("." + std::string(name) + "." + std::to_string(::getpid()) + ".tmp");
  ::unlink(temporary.c_str());  // a leftover of a process that had our number and was killed
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) fail(errno, name);
  const int injected = writeFault_ ? writeFault_(name) : 0;
  int error = injected;
  if (error == 0 && !writeAll(fd.get(), content)) error = errno;
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (!fd.close() && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail(error, name);
  }
  // The rename itself reaches the disk only with the folder.
  const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
}

void FileStore::remove(std::string_view name) const {
  if (::unlink(path(name).c_str()) != 0) fail(errno, name);
}

}  // namespace console
