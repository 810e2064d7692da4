// The game's sandbox: Landlock rules as a table of paths, the limits, the
// user namespace. Landlock is used best-effort: the rights handled are those
// this program knows, masked by what the kernel's version offers, so that a
// newer kernel keeps the same walls and an older one the walls it has.
#include "sandbox.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// Rights and fields newer than the C library's headers may know, with the
// values of the kernel's interface (linux/landlock.h).
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace serve {
namespace {

using Access = std::uint64_t;

// struct landlock_ruleset_attr as of Landlock version 6; a kernel of an
// older version is given only the fields it knows (see rulesetSize).
struct RulesetAttributes {
  Access handledFs = 0;
  Access handledNet = 0;
  Access scoped = 0;
};

constexpr Access kRead = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr Access kReadRun = kRead | LANDLOCK_ACCESS_FS_EXECUTE;
// The game's own folder: its files made, rewritten, renamed and removed;
// nothing run from it, no devices, pipes, sockets or links made in it.
constexpr Access kOwn = kRead | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                        LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                        LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REFER;
constexpr Access kDevice =
    LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_IOCTL_DEV;
// The rights a rule on a file (not a folder) may carry.
constexpr Access kFileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE |
                               LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                               LANDLOCK_ACCESS_FS_IOCTL_DEV;

struct SystemPath {
  const char* path;
  Access access;
};

// What every game reads besides its programs and its folder; a path this
// machine lacks is passed over. The dynamic loader runs from the libraries'
// folders, so they are "run" as well as read.
constexpr std::array<SystemPath, 14> kSystemPaths = {{
    {"/lib", kReadRun},
    {"/lib64", kReadRun},
    {"/usr/lib", kReadRun},
    {"/usr/lib64", kReadRun},
    {"/etc/ld.so.cache", LANDLOCK_ACCESS_FS_READ_FILE},
    {"/usr/share/terminfo", kRead},
    {"/etc/terminfo", kRead},
    {"/usr/share/locale", kRead},
    {"/etc/locale.alias", LANDLOCK_ACCESS_FS_READ_FILE},
    {"/usr/share/zoneinfo", kRead},
    {"/etc/localtime", LANDLOCK_ACCESS_FS_READ_FILE},
    {"/dev/null", kDevice},
    {"/dev/tty", kDevice},
    {"/dev/urandom", LANDLOCK_ACCESS_FS_READ_FILE},
}};

// The programs the launcher runs, and where an install puts them, seen from
// the launcher's folder (the build's layout); in the build tree they are
// links beside the launcher.
constexpr std::array<std::string_view, 2> kGamePrograms = {"title", "combat"};
constexpr std::string_view kProgramsFromLauncher = SERVE_PROGRAMS_FROM_LAUNCHER;

#ifdef SERVE_SANITIZED_BUILD
// The sanitizers read the process's own maps and reserve terabytes of
// address space for their shadow memory: the sanitized test build gives
// them /proc and leaves the address space alone.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The filesystem rights of each Landlock version: 1 knows the first 13,
// 2 adds REFER, 3 TRUNCATE, 5 IOCTL_DEV.
Access handledFsRights(int abi) {
  Access rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  if (abi >= 5) rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
  return rights;
}

RulesetAttributes rulesetFor(int abi) {
  RulesetAttributes attributes;
  attributes.handledFs = handledFsRights(abi);
  // No game needs TCP: with no rule for any port, binding and connecting are refused.
  if (abi >= 4) attributes.handledNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
  // Signals and abstract sockets reach only the game's own processes.
  if (abi >= 6) attributes.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
  return attributes;
}

std::size_t rulesetSize(int abi) {
  if (abi >= 6) return sizeof(RulesetAttributes);
  if (abi >= 4) return offsetof(RulesetAttributes, scoped);
  return offsetof(RulesetAttributes, handledNet);
}

int landlockVersion() {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return version > 0 ? static_cast<int>(version) : 0;
}

bool writeAll(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return done;
}

// Whether a child can enter a user namespace of its own mapped to this
// user, as each game does.
bool userNamespacesWork() {
  const std::string users = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1";
  const std::string groups = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1";
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool entered = ::unshare(CLONE_NEWUSER) == 0 && writeAll("/proc/self/setgroups", "deny") &&
                         writeAll("/proc/self/uid_map", users) && writeAll("/proc/self/gid_map", groups);
    ::_exit(entered ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

[[noreturn]] void failed(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Allows `access` beneath `path` (or on it, for a file); a missing path is passed over.
void allow(int ruleset, const std::string& path, Access access, Access handled) {
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return;
  }
  landlock_path_beneath_attr rule{};
  rule.allowed_access = access & handled & (S_ISDIR(info.st_mode) ? ~Access{0} : kFileRights);
  rule.parent_fd = fd;
  const long added =
      rule.allowed_access == 0 ? 0 : ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  const int error = errno;
  ::close(fd);
  if (added != 0) {
    errno = error;
    failed("landlock_add_rule");
  }
}

// Lowers a limit, never raising it past what it is.
bool lower(int resource, rlim_t most) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return false;
  limit.rlim_cur = std::min(limit.rlim_cur, most);
  limit.rlim_max = std::min(limit.rlim_max, most);
  return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

SandboxSupport probeSandbox() { return {landlockVersion(), userNamespacesWork()}; }

std::string describeSandbox(const SandboxSupport& support) {
  std::string text = support.landlockAbi > 0
                         ? "games run in a sandbox (Landlock version " + std::to_string(support.landlockAbi) + ")"
                         : "this kernel has no Landlock: games run without a sandbox, with their limits only";
  text += support.userNamespaces ? ", each with at most " + std::to_string(kGameProcesses) + " processes"
                                 : "; without user namespaces, processes are counted for all games together";
  return text;
}

rlim_t sharedProcessBudget(std::size_t maxGames) {
  // Room for the host's own threads besides the games'.
  constexpr rlim_t kHostTasks = 512;
  rlimit limit{};
  const rlim_t now = ::getrlimit(RLIMIT_NPROC, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
  return std::min(now, static_cast<rlim_t>(maxGames) * kGameProcesses + kHostTasks);
}

Sandbox::Sandbox(const SandboxSupport& support, const GameReach& reach, rlim_t sharedProcesses)
    : support_(support),
      sharedProcesses_(sharedProcesses),
      userMap_(std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1"),
      groupMap_(std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1") {
  if (support_.landlockAbi <= 0) return;
  const RulesetAttributes attributes = rulesetFor(support_.landlockAbi);
  ruleset_ = static_cast<int>(
      ::syscall(SYS_landlock_create_ruleset, &attributes, rulesetSize(support_.landlockAbi), 0));
  if (ruleset_ < 0) failed("landlock_create_ruleset");
  ::fcntl(ruleset_, F_SETFD, FD_CLOEXEC);
  try {
    const Access handled = attributes.handledFs;
    for (const SystemPath& path : kSystemPaths) allow(ruleset_, path.path, path.access, handled);
    if (kSanitized) allow(ruleset_, "/proc", kRead, handled);
    for (const std::filesystem::path& folder : reach.programs) allow(ruleset_, folder.string(), kReadRun, handled);
    allow(ruleset_, reach.terminal, kDevice, handled);
    allow(ruleset_, reach.folder.string(), kOwn, handled);
  } catch (...) {
    ::close(ruleset_);
    throw;
  }
}

Sandbox::~Sandbox() {
  if (ruleset_ >= 0) ::close(ruleset_);
}

bool Sandbox::enter() const {
  // Inside a user namespace of its own the game's processes are counted
  // apart from the host's and the other games'.
  bool ownCount = false;
  if (support_.userNamespaces && ::unshare(CLONE_NEWUSER) == 0) {
    if (!writeAll("/proc/self/setgroups", "deny") || !writeAll("/proc/self/uid_map", userMap_) ||
        !writeAll("/proc/self/gid_map", groupMap_)) {
      return false;
    }
    ownCount = true;
  }
  if (!lower(RLIMIT_NPROC, ownCount ? kGameProcesses : sharedProcesses_) || !lower(RLIMIT_NOFILE, kGameOpenFiles) ||
      !lower(RLIMIT_FSIZE, kGameFileBytes) || !lower(RLIMIT_CORE, 0) ||
      (!kSanitized && !lower(RLIMIT_AS, kGameAddressSpace))) {
    return false;
  }
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ruleset_ < 0 || ::syscall(SYS_landlock_restrict_self, ruleset_, 0) == 0;
}

std::vector<std::filesystem::path> gameProgramFolders(const std::filesystem::path& launcher) {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(launcher, error);
  if (error) return folders;
  folders.push_back(real.parent_path());
  const std::filesystem::path installed = (real.parent_path() / kProgramsFromLauncher).lexically_normal();
  for (const std::filesystem::path& candidates : {installed, real.parent_path()}) {
    for (const std::string_view program : kGamePrograms) {
      const std::filesystem::path found = std::filesystem::canonical(candidates / program, error);
      if (!error) folders.push_back(found.parent_path());
    }
  }
  return folders;
}

}  // namespace serve
