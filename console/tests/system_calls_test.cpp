// The descriptor owner closes what it holds on every way out, and the whole
// write goes on past short writes and reports a failure; the file reader
// built on them leaves no descriptor open, whichever way it fails.
#include "console/system_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "console/files.h"
#include "tests/support/temp_folder.h"

namespace console {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(FileDescriptor, ClosesWhatItHoldsUnlessGivenUp) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    const FileDescriptor held(fds[0]);
    FileDescriptor moved(fds[1]);
    FileDescriptor other(std::move(moved));
    EXPECT_FALSE(moved.valid());
    EXPECT_EQ(other.get(), fds[1]);
    EXPECT_EQ(::close(other.release()), 0);  // given up: closed here, not by the owner
  }
  EXPECT_FALSE(isOpen(fds[0]));

  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor first(fds[0]);
  first = FileDescriptor(fds[1]);  // the one held before is closed
  EXPECT_FALSE(isOpen(fds[0]));
  EXPECT_TRUE(first.close());
  EXPECT_FALSE(isOpen(fds[1]));
  EXPECT_TRUE(first.close());  // nothing held: nothing to fail
}

TEST(WriteAll, SendsEveryByteThroughShortWritesAndReportsAFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor reader(fds[0]);
  FileDescriptor writer(fds[1]);
  // Four times what a pipe holds: the writes come back short while the reader is behind.
  std::string bytes;
  for (int i = 0; i < 256 * 1024; ++i) bytes += static_cast<char>('a' + i % 26);
  std::string received;
  std::thread drain([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader.get(), buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(writeAll(writer.get(), bytes));
  writer.close();
  drain.join();
  EXPECT_EQ(received, bytes);

  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FileDescriptor orphan(fds[1]);
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &saved);
  errno = 0;
  EXPECT_FALSE(writeAll(orphan.get(), "lost"));
  EXPECT_EQ(errno, EPIPE);
  ::sigaction(SIGPIPE, &saved, nullptr);
}

TEST(FileStore, ReadingLeavesNoDescriptorOpenOnAnyWayOut) {
  testing_support::TempFolder folder;
  folder.write("GOOD.DAT", "x\r\n");
  folder.write("LARGE.DAT", std::string(FileStore::kMaxFileSize + 1, 'x'));
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  const FileStore files(folder.path());
  const int before = openDescriptors();
  for (const char* name : {"GOOD.DAT", "LARGE.DAT", "DIR.DAT", "MISSING.DAT"}) {
    SCOPED_TRACE(name);
    try {
      files.read(name);
    } catch (const FatalError&) {
    }
    EXPECT_EQ(openDescriptors(), before);
  }
}

}  // namespace
}  // namespace console
