// The small helpers every use of the system calls shares: an owner of a
// file descriptor that closes it on every way out, and a write that sends
// all of its bytes.
#pragma once

#include <string_view>

namespace console {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (if any) and holds `fd` instead.
  void reset(int fd = -1);
  // Closes now; false when the close failed (a delayed write error can
  // surface there), with errno set.
  bool close();

 private:
  int fd_ = -1;
};

// Writes all of the bytes, going on after interruptions and short writes.
// False when a write fails, with errno set. Only system calls: safe in a
// child between vfork and exec.
bool writeAll(int fd, std::string_view bytes);

}  // namespace console
