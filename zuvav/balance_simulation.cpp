// Prints the balance table: for each class, the share of first-band fights
// that a new character wins, the same after one level of training, and how
// many kills a new character makes before it first dies when it never rests.
//
//   balance_simulation [FIGHTS]     (FIGHTS seeds per cell, 400 by default)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "balance.h"
#include "character_creation.h"

namespace {

constexpr int kDefaultFights = 400;
constexpr int kKillCap = 30;

void printRow(const combat::CharacterClass& k, zuvav::balance::Tactics tactics, int fights,
              const std::filesystem::path& folder) {
  using namespace zuvav::balance;
  const combat::Character fresh = zuvav::newCharacter("SIMULATED", k);
  const Tally now = firstFights(fresh, tactics, fights, folder);
  const Tally later = firstFights(trained(fresh, 1), tactics, fights, folder);
  const double kills = killsBeforeDeath(fresh, tactics, fights, kKillCap, folder);
  std::printf("| %s %-11s | %-6s | %5.1f %% | %5.1f %% | %5.1f |%s\n", std::string(k.code).c_str(),
              std::string(k.name).c_str(), tactics == Tactics::Melee ? "melee" : "spells", 100 * now.wonShare(),
              100 * later.wonShare(), kills, now.undecided + later.undecided > 0 ? " (some undecided)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int fights = argc > 1 ? std::atoi(argv[1]) : kDefaultFights;
  if (fights <= 0) {
    std::fprintf(stderr, "usage: balance_simulation [FIGHTS]\n");
    return 2;
  }
  const zuvav::balance::ScratchFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  std::printf("%d fights per cell, first level band, clock seeds 0 to %d\n\n", fights, fights - 1);
  std::printf("| class         | tactics | new, won | level 2, won | kills before death (no rest, at most %d) |\n",
              kKillCap);
  std::printf("|---|---|---|---|---|\n");
  for (const combat::CharacterClass& k : combat::kCharacterClasses) {
    printRow(k, zuvav::balance::Tactics::Melee, fights, folder);
    if (k.spellBook != combat::SpellBook::None) printRow(k, zuvav::balance::Tactics::Spells, fights, folder);
  }
  return 0;
}
