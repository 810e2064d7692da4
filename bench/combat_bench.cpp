// The combat game code on the screen model, for the benchmark: memory over a
// long run of encounters, heap allocations per command-loop pass, and a
// fixed run of passes for an instruction count. Keys come from the headless
// front end, the clock is set by the program, so every run is the same.
//
//   combat_bench memory ENCOUNTERS   peak resident memory and heap in use
//                                    after 100 and 1000 encounters and at the end
//   combat_bench passes N            N passes of a key that is no command,
//                                    with the allocations they make
//
// Results are printed as "name value" lines for bench/terminal_bench.py.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "combat/game_loop.h"
#include "combat/game_state.h"
#include "combat/start_up.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "game/handoff_files.h"
#include "tests/support/sample_game.h"
#include "tests/support/temp_folder.h"

// --- every heap allocation of the program is counted ---

namespace {
std::atomic<unsigned long long> allocations{0};

void* allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::string_view kToken = "/KV_COMBAT";
constexpr char kNoCommand = 'X';
constexpr float kStartClock = 43200.25f;  // noon: its first encounter has an enemy

// A strong level-10 warrior; the enemies of levels 6 to 19 all come. With
// switch 1 on the enemy never hits, so the character lives through any run.
void writeHandOff(const testing_support::TempFolder& folder, bool enemyMisses, float maxAttack) {
  game::HandOff h = testing_support::sampleHandOff();
  if (enemyMisses) h.switches[0] = "ON";
  game::Character c = testing_support::sampleCharacter();
  c.level = 10;
  c.hp = 999999;
  c.maxHp = 999999;
  c.strength = 30;
  c.agility = 20;
  c.maxAttack = maxAttack;
  folder.write(game::kConfigFile, game::configurationContent(h));
  folder.write(game::kGameDataFile, game::gameDataContent(h));
  folder.write(game::kCharacterFile, game::characterFileContent(c, h));
}

struct Memory {
  long peakKb = 0;      // VmHWM: the peak resident set
  long residentKb = 0;  // VmRSS
  long anonymousKb = 0; // RssAnon: the heap, the stack and the data, without the mapped program
  std::size_t heapInUse = 0;
};

long statusKb(std::string_view status, std::string_view field) {
  const auto at = status.find(field);
  return at == std::string_view::npos ? -1 : std::atol(status.data() + at + field.size());
}

// Read with a buffer of its own, so that measuring takes no memory itself.
Memory memoryNow() {
  static char buffer[8192];
  std::size_t length = 0;
  if (const int fd = ::open("/proc/self/status", O_RDONLY); fd >= 0) {
    ssize_t n = 0;
    while (length < sizeof buffer - 1 && (n = ::read(fd, buffer + length, sizeof buffer - 1 - length)) > 0) {
      length += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  buffer[length] = '\0';
  const std::string_view status(buffer, length);
  return {statusKb(status, "VmHWM:"), statusKb(status, "VmRSS:"), statusKb(status, "RssAnon:"), mallinfo2().uordblks};
}

void print(std::string_view name, unsigned long long value) {
  std::printf("%.*s %llu\n", static_cast<int>(name.size()), name.data(), value);
}

void printMemory(std::string_view when, const Memory& m) {
  const std::string prefix(when);
  print(prefix + "_peak_kb", static_cast<unsigned long long>(m.peakKb));
  print(prefix + "_rss_kb", static_cast<unsigned long long>(m.residentKb));
  print(prefix + "_anon_kb", static_cast<unsigned long long>(m.anonymousKb));
  print(prefix + "_heap_bytes", m.heapInUse);
}

bool showsWeaponQuestion(const console::Screen& screen) {
  return screen.text(20, 47, 67) == "DO YOU WANT IT? (Y/N)";
}

// Fights every enemy, declines every weapon, goes on at once when no enemy
// came, and counts encounters until it has seen enough.
int memoryRun(unsigned long long encounters) {
  testing_support::TempFolder folder;
  writeHandOff(folder, true, 60000);
  console::Headless keys;
  console::Console screen(keys);
  const console::FileStore files(folder.path());
  combat::Game game(screen, files);
  float clock = kStartClock;
  keys.setClock(clock);
  keys.onKeyWait([&](const console::Screen& shown) {
    if (showsWeaponQuestion(shown)) {
      keys.pushKey('N');
    } else {
      keys.pushKey(game.enemy.present() ? 'F' : console::kEnter);
    }
  });

  combat::Step step = combat::startUp(game, kToken);
  unsigned long long started = 0;
  unsigned long long passes = 0;
  Memory after100;
  Memory after1000;
  while (step != combat::Step::End) {
    if (step == combat::Step::EncounterStart) {
      if (started == 100) after100 = memoryNow();
      if (started == 1000) after1000 = memoryNow();
      if (started == encounters) break;
      ++started;
      clock += 0.37f;  // a later reading each time, as a player's would be
      if (clock >= 86400) clock -= 86400;
      keys.setClock(clock);
    }
    if (step == combat::Step::CommandLoop) ++passes;
    step = combat::runStep(game, step);
  }
  const Memory afterAll = memoryNow();
  // Printed only now: the first print takes the output's buffer from the heap.
  printMemory("after_100", after100);
  if (encounters > 1000) printMemory("after_1000", after1000);
  printMemory("after_all", afterAll);
  print("encounters", started);
  print("command_passes", passes);
  print("character_alive", game.character.hp > 0 ? 1 : 0);
  return started == encounters ? 0 : 1;
}

// An encounter with an enemy, its announcement read, then N passes of a key
// that is no command. The allocations of the passes alone are counted.
int passesRun(unsigned long long n) {
  testing_support::TempFolder folder;
  writeHandOff(folder, false, 3000);
  console::Headless keys;
  console::Console screen(keys);
  const console::FileStore files(folder.path());
  combat::Game game(screen, files);
  keys.setClock(kStartClock);

  combat::Step step = combat::startUp(game, kToken);
  keys.pushKey(' ');
  step = combat::runStep(game, step);  // the encounter start and its announcement
  while (!game.enemy.present()) {       // no battle: Enter brings the next
    keys.pushKey(console::kEnter);
    keys.pushKey(' ');
    step = combat::runStep(game, combat::runStep(game, step));
  }
  for (unsigned long long i = 0; i < n; ++i) keys.pushKey(kNoCommand);

  const unsigned long long before = allocations.load();
  for (unsigned long long i = 0; i < n && step == combat::Step::CommandLoop; ++i) step = combat::runStep(game, step);
  const unsigned long long made = allocations.load() - before;
  print("passes", n);
  print("pass_allocations", made);
  return step == combat::Step::CommandLoop ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "memory") == 0) return memoryRun(std::strtoull(argv[2], nullptr, 10));
  if (argc == 3 && std::strcmp(argv[1], "passes") == 0) return passesRun(std::strtoull(argv[2], nullptr, 10));
  std::fprintf(stderr, "usage: %s memory ENCOUNTERS | passes N\n", argv[0]);
  return 2;
}
