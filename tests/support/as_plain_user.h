// Permissions do not hold back root, who runs the suite in some places: a
// test of what a plain user may not do runs its part in a child process as
// the user nobody there, and in place otherwise.
#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

inline constexpr uid_t kNobody = 65534;

// Whether a test can be run as a plain user: it is one, or root can become one.
inline bool runsAsRoot() { return ::geteuid() == 0; }

// Gives the folder and everything in it to nobody, when the tests run as
// root, so that a part run as nobody reaches it.
inline void openToNobody(const std::filesystem::path& folder) {
  if (!runsAsRoot()) return;
  ::lchown(folder.c_str(), kNobody, kNobody);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ::lchown(entry.path().c_str(), kNobody, kNobody);
  }
}

// The result of `part` (0 to 255), run as a plain user. As root, the child
// becomes nobody first; whatever it must reach has to be open to nobody
// (testing_support::openToNobody). -1 when the child could not be run.
inline int asPlainUser(const std::function<int()>& part) {
  if (!runsAsRoot()) return part();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    ::_exit(part() & 0xFF);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
