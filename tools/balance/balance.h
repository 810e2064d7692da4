// The balance simulation: a simple player plays the real combat program on
// the screen model (no terminal), from the hand-off files on, with the clock
// set by a seed, and the loop a player plays around it: fights, the town
// when HP (or a caster's SP) run low, training when the experience allows,
// the best weapon the gold pays for. It checks the launcher's numbers:
// starting values, gains per level, the training rule and the shop's prices.
#pragma once

#include <filesystem>
#include <vector>

#include "game/character.h"

namespace zuvav::balance {

// How the simulated player fights: always F, or (casters) a spell while the
// spell points last: HEAL below a third of the HP, else MANGLE, and DEATH
// when that is the only page offered.
enum class Tactics { Melee, Spells };

struct Outcome {
  int kills = 0;
  bool died = false;
  bool decided = false;  // false: the key limit ran out before a death or the wanted kills
};

// Plays combat with the character until it has made `killsWanted` kills (then
// quits) or dies. The clock starts at `clock` and moves on half a second per
// key. The files go to `folder`, which must exist.
Outcome playCombat(const game::Character& character, Tactics tactics, int killsWanted, float clock,
                   const std::filesystem::path& folder);

// The clock of a seed: hundredths of a second spread over the day.
float clockForSeed(int seed);

struct Tally {
  int fights = 0;
  int won = 0;
  int lost = 0;
  int undecided = 0;
  double wonShare() const { return fights == 0 ? 0 : static_cast<double>(won) / fights; }
};

// One fight (up to the first kill) for each seed from 0 to count - 1.
Tally firstFights(const game::Character& character, Tactics tactics, int count, const std::filesystem::path& folder);

// Kills before the first death, without rest between fights, at most
// `cap` per run; averaged over the seeds 0 to count - 1.
double killsBeforeDeath(const game::Character& character, Tactics tactics, int count, int cap,
                        const std::filesystem::path& folder);

// A folder for the hand-off files of the simulated fights, in memory where
// the system has such a place (the fights write and flush many small files);
// removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The character as the town trains it, `levels` times over (experience given as needed).
game::Character trained(game::Character character, int levels);

// --- The whole loop ---

// One run of the loop from a new character: fights until the character has
// trained to `targetLevel`, has died, or has met `maxFights` enemies.
struct LoopRun {
  bool reached = false;  // trained to the level wanted
  bool died = false;
  int fights = 0;        // encounters with an enemy, up to the training that reached the level
  int townVisits = 0;
  int weaponsBought = 0;
};

// The town as the simulated player uses it: rest, train as far as the
// experience allows, buy the best weapon the gold pays for.
void visitTownAsPlanned(game::Character& character, LoopRun& run);

LoopRun playLoop(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, float clock,
                 const std::filesystem::path& folder);

struct LoopTally {
  int runs = 0;
  int reached = 0;
  int died = 0;
  std::vector<int> fightsToTarget;  // of the runs that reached it
  double reachedShare() const { return runs == 0 ? 0 : static_cast<double>(reached) / runs; }
  // The median of the fights to the level, over the runs that reached it; 0 when none did.
  double medianFights() const;
};

// The loop for the seeds 0 to count - 1.
LoopTally loopTally(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, int count,
                    const std::filesystem::path& folder);

}  // namespace zuvav::balance
