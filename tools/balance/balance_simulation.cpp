// Prints the balance tables. The loop: for each class and tactic, how many
// new characters reach level 10 through fights, rests, training and the
// town's goods, how many die on the way, the median number of encounters it
// takes, when the shop's best weapon is bought and how much of the gold won
// is spent. The first fights: the share of first-band fights a new
// character wins, the same after one level of training, and the kills
// before the first death without a rest.
//
//   balance_simulation [--spending] [SEEDS [LEVEL]]
//
// SEEDS clock seeds per row (400 by default), the loop to LEVEL (10);
// --spending adds a row under each with where the gold went, what the kills
// found beyond the most a character can hold, and the levels at which the
// runs died.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "balance.h"
#include "zuvav/character_creation.h"

namespace {

using zuvav::balance::Tactics;

constexpr int kDefaultSeeds = 400;
constexpr int kDefaultLevel = 10;
constexpr int kKillCap = 30;
constexpr int kMaxFights = 5000;

const char* tacticsName(Tactics tactics) { return tactics == Tactics::Melee ? "melee" : "spells"; }

std::string levelText(double level) { return level > 1e8 ? "not by then" : std::to_string(static_cast<int>(level)); }

// Where the gold of the runs that reached the level went, on average, and the levels the others died at.
void printSpending(const zuvav::balance::LoopTally& tally) {
  double earned = 0, lost = 0, training = 0, weapons = 0, points = 0, strength = 0;
  std::map<int, int> diedAt;
  for (const zuvav::balance::LoopRun& r : tally.runs) {
    if (r.died) ++diedAt[static_cast<int>(r.level)];
    if (!r.reached) continue;
    earned += r.goldEarned, lost += r.goldLostAtCap, training += r.spentOnTraining, weapons += r.spentOnWeapons;
    points += r.spentOnSpellPoints, strength += r.spentOnStrength;
  }
  const double n = tally.reached() > 0 ? tally.reached() : 1;
  std::printf(
      "|   gold | earned %.0f | lost at the cap %.0f | training %.0f | weapons %.0f | spell points %.0f | strength %.0f "
      "| died at level:",
      earned / n, lost / n, training / n, weapons / n, points / n, strength / n);
  for (const auto& [level, count] : diedAt) std::printf(" %d (%d)", level, count);
  std::printf(" |\n");
}

void printLoopRow(const game::CharacterClass& characterClass, Tactics tactics, int seeds, int level, bool spending,
                  const std::filesystem::path& folder) {
  const game::Character fresh = zuvav::newCharacter("SIMULATED", characterClass);
  const zuvav::balance::LoopTally tally = zuvav::balance::loopTally(fresh, tactics, level, kMaxFights, seeds, folder);
  std::printf("| %s %s | %s | %.1f %% | %.1f %% | %.0f | %.1f | %s | %.0f %% |\n",
              std::string(characterClass.code).c_str(), std::string(characterClass.name).c_str(),
              tacticsName(tactics), 100 * tally.reachedShare(), 100 * tally.diedShare(), tally.medianFights(),
              tally.medianFights() / (level - 1), levelText(tally.medianBestWeaponLevel()).c_str(),
              100 * tally.spentShare());
  if (spending) printSpending(tally);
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
  int first = 1;
  const bool spending = argc > 1 && std::string_view(argv[1]) == "--spending";
  if (spending) ++first;
  const int seeds = argc > first ? std::atoi(argv[first]) : kDefaultSeeds;
  const int level = argc > first + 1 ? std::atoi(argv[first + 1]) : kDefaultLevel;
  if (seeds <= 0 || level < 2 || argc > first + 2) {
    std::fprintf(stderr, "usage: balance_simulation [--spending] [SEEDS [LEVEL]]\n");
    return 2;
  }
  const zuvav::balance::ScratchFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  std::printf("The loop to level %d: %d runs per row, clock seeds 0 to %d, at most %d encounters a run\n\n", level,
              seeds, seeds - 1, kMaxFights);
  std::printf("| class | tactics | reached level %d | died on the way | median encounters | a level | the best weapon "
              "bought at level (median) | gold spent |\n",
              level);
  std::printf("|---|---|---|---|---|---|---|---|\n");
  forEachRow([&](const game::CharacterClass& c, Tactics t) { printLoopRow(c, t, seeds, level, spending, folder); });
  std::printf("\nThe first fights: %d per cell, first level band\n\n", seeds);
  std::printf("| class | tactics | new, won | level 2, won | kills before death (no rest, at most %d) |\n", kKillCap);
  std::printf("|---|---|---|---|---|\n");
  forEachRow([&](const game::CharacterClass& c, Tactics t) { printFirstFightsRow(c, t, seeds, folder); });
  return 0;
}
