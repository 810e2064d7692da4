// Prints the balance tables. The loop: for each class and tactic, how many
// new characters reach level 3 through fights, rests, training and the
// shop, and the median number of fights it takes them. The first fights:
// the share of first-band fights a new character wins, the same after one
// level of training, and the kills before the first death without a rest.
//
//   balance_simulation [SEEDS]     (SEEDS clock seeds per row, 400 by default)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "balance.h"
#include "zuvav/character_creation.h"

namespace {

using zuvav::balance::Tactics;

constexpr int kDefaultSeeds = 400;
constexpr int kKillCap = 30;
constexpr int kTargetLevel = 3;
constexpr int kMaxFights = 400;

const char* tacticsName(Tactics tactics) { return tactics == Tactics::Melee ? "melee" : "spells"; }

void printLoopRow(const game::CharacterClass& characterClass, Tactics tactics, int seeds,
                  const std::filesystem::path& folder) {
  const game::Character fresh = zuvav::newCharacter("SIMULATED", characterClass);
  const zuvav::balance::LoopTally tally =
      zuvav::balance::loopTally(fresh, tactics, kTargetLevel, kMaxFights, seeds, folder);
  std::printf("| %s %s | %s | %.1f %% | %.1f | %.1f %% |\n", std::string(characterClass.code).c_str(),
              std::string(characterClass.name).c_str(), tacticsName(tactics), 100 * tally.reachedShare(),
              tally.medianFights(), 100.0 * tally.died / tally.runs);
}

void printFirstFightsRow(const game::CharacterClass& characterClass, Tactics tactics, int seeds,
                         const std::filesystem::path& folder) {
  using namespace zuvav::balance;
  const game::Character fresh = zuvav::newCharacter("SIMULATED", characterClass);
  const Tally now = firstFights(fresh, tactics, seeds, folder);
  const Tally later = firstFights(trained(fresh, 1), tactics, seeds, folder);
  const double kills = killsBeforeDeath(fresh, tactics, seeds, kKillCap, folder);
  std::printf("| %s %s | %s | %.1f %% | %.1f %% | %.1f |%s\n", std::string(characterClass.code).c_str(),
              std::string(characterClass.name).c_str(), tacticsName(tactics), 100 * now.wonShare(),
              100 * later.wonShare(), kills, now.undecided + later.undecided > 0 ? " (some undecided)" : "");
}

template <typename Row>
void forEachRow(Row row) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    row(characterClass, Tactics::Melee);
    if (characterClass.spellBook != game::SpellBook::None) row(characterClass, Tactics::Spells);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : kDefaultSeeds;
  if (seeds <= 0) {
    std::fprintf(stderr, "usage: balance_simulation [SEEDS]\n");
    return 2;
  }
  const zuvav::balance::ScratchFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  std::printf("The loop to level %d: %d runs per row, clock seeds 0 to %d, at most %d fights a run\n\n", kTargetLevel,
              seeds, seeds - 1, kMaxFights);
  std::printf("| class | tactics | reached level %d | median fights to it | died on the way |\n", kTargetLevel);
  std::printf("|---|---|---|---|---|\n");
  forEachRow([&](const game::CharacterClass& c, Tactics t) { printLoopRow(c, t, seeds, folder); });
  std::printf("\nThe first fights: %d per cell, first level band\n\n", seeds);
  std::printf("| class | tactics | new, won | level 2, won | kills before death (no rest, at most %d) |\n", kKillCap);
  std::printf("|---|---|---|---|---|\n");
  forEachRow([&](const game::CharacterClass& c, Tactics t) { printFirstFightsRow(c, t, seeds, folder); });
  return 0;
}
