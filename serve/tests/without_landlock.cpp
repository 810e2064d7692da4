// Runs a command as on a kernel without Landlock: a seccomp filter makes
// Landlock's three system calls fail with ENOSYS, as they do where the
// kernel lacks them, for the command and all it starts. For the host's test
// of what it does without a sandbox.
//
//   without_landlock COMMAND [ARGUMENT...]
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Landlock's calls have the same numbers on every architecture (444 to
// 446), so the filter needs no architecture check to tell them.
constexpr unsigned kFirstLandlockCall = SYS_landlock_create_ruleset;
constexpr unsigned kLastLandlockCall = SYS_landlock_restrict_self;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: without_landlock COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kFirstLandlockCall, 0, 2),
      BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, kLastLandlockCall, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::perror("without_landlock: seccomp");
    return 1;
  }
  ::execvp(argv[1], argv + 1);
  std::perror("without_landlock: exec");
  return 127;
}
