// Each game's walls. Before the launcher starts, the game's process:
//  - counts its processes in a user namespace of its own, mapped to the
//    host's user, where the kernel lets it (see kGameProcesses);
//  - lowers its resource limits (processes, open files, address space,
//    file size, no core files);
//  - sets no_new_privs, so that nothing it runs gains privileges;
//  - restricts itself with Landlock to read and write its own folder, and
//    to read and run only the game's programs, the libraries, terminfo and
//    the locale; no TCP, no signals or abstract sockets beyond its own
//    processes, as far as the kernel's Landlock version offers them.
// The ruleset is made in the host before the fork, so that the child only
// makes system calls between fork and exec.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace serve {

// What this kernel offers the games' sandbox, asked once at the host's start.
struct SandboxSupport {
  int landlockAbi = 0;          // 0: no Landlock; the games run without its walls
  bool userNamespaces = false;  // each game can count its own processes
};

SandboxSupport probeSandbox();
// One sentence for the log at start: what the games get.
std::string describeSandbox(const SandboxSupport& support);

// The processes (and threads) one game may have: the launcher and the
// program it runs, with room to spare. The kernel counts RLIMIT_NPROC per
// user, and every game runs as the host's user: so this bound holds per
// game only inside the game's own user namespace. Without one, a game's
// limit is the host's whole budget (see sharedProcessBudget).
inline constexpr rlim_t kGameProcesses = 8;
inline constexpr rlim_t kGameOpenFiles = 64;
inline constexpr rlim_t kGameFileBytes = 64ULL << 20;
inline constexpr rlim_t kGameAddressSpace = 1ULL << 30;

// Without user namespaces, the bound every game gets: the host's user may
// have this many processes and threads in all (each game's share and the
// host's own threads), never more than it may have now. A game that forks
// without end then crowds only the host's own games until it is put away,
// never the rest of the machine.
rlim_t sharedProcessBudget(std::size_t maxGames);

// What one game may reach.
struct GameReach {
  std::filesystem::path folder;                 // its own: read and write
  std::vector<std::filesystem::path> programs;  // read and run: the launcher and the programs it runs
  std::string terminal;                         // the pseudo-terminal it is on
};

class Sandbox {
 public:
  // Opens what the rules need. Throws std::system_error when Landlock is
  // offered but its ruleset cannot be made.
  Sandbox(const SandboxSupport& support, const GameReach& reach, rlim_t sharedProcesses);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // In the game's process, after the fork and before exec: async-signal-safe.
  // False when a wall could not be put up; the process must then not start
  // the game.
  bool enter() const;

 private:
  SandboxSupport support_;
  int ruleset_ = -1;
  rlim_t sharedProcesses_;
  std::string userMap_;   // "UID UID 1": the host's user, the same inside
  std::string groupMap_;  // "GID GID 1"
};

// The launcher's real folder and the real folders of the programs it runs
// (links followed), where an install or the build tree puts them, for
// GameReach::programs.
std::vector<std::filesystem::path> gameProgramFolders(const std::filesystem::path& launcher);

}  // namespace serve
