// The balance simulation: a sensible player plays the real combat program on
// the screen model (no terminal), from the hand-off files on, with the clock
// set by a seed, and the loop a player plays around it with the launcher's
// own rules: fights, the town when HP (or a caster's spell points) run low,
// training when the experience and the gold allow, the best weapon the shop
// offers and the gold pays for, spell points bought for gold, strength
// trained with the gold left. It checks the launcher's numbers: starting
// values, gains per level, the training rule and its prices, the shop's
// tiers and prices, the price of spell points.
#pragma once

#include <filesystem>
#include <vector>

#include "game/character.h"

namespace zuvav::balance {

// How the simulated player fights: always F, or (casters) a spell where one
// does better than a blow, paid with spell points bought in the town.
enum class Tactics { Melee, Spells };

// How the player judges an enemy: it runs away at once when killing the
// enemy would cost more than kFleeShare of its HP at the blows it trades,
// and runs for the town once its HP are below kRestBelow of the maximum.
// Between encounters it goes to rest below kTownBelow of its HP: resting
// costs nothing.
inline constexpr double kFleeShare = 0.6;
inline constexpr double kRestBelow = 0.5;
inline constexpr double kTownBelow = 0.9;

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

// The character as the town trains it, `levels` times over (experience and
// gold given as needed).
game::Character trained(game::Character character, int levels);

// --- The whole loop ---

// One run of the loop from a new character: fights until the character has
// trained to `targetLevel`, has died, or has met `maxFights` enemies.
struct LoopRun {
  bool reached = false;  // trained to the level wanted
  bool died = false;
  float level = 1;       // at the end: where it died, or the level reached
  int fights = 0;        // encounters with an enemy, up to the training that reached the level
  int townVisits = 0;
  int weaponsBought = 0;
  float bestWeaponLevel = 0;  // the level at which the shop's best weapon was bought; 0: never
  double goldEarned = 0;      // what the kills added to the gold, up to the level wanted
  double goldLostAtCap = 0;   // what they found beyond the 999999 a character can hold
  double goldSpent = 0;       // what the town took, up to the level wanted
  double spentOnTraining = 0;
  double spentOnWeapons = 0;
  double spentOnSpellPoints = 0;
  double spentOnStrength = 0;
};

// The town as the simulated player uses it, in this order: rest, train as
// far as experience and gold allow, spell points (the spells tactic), the
// weapon that raises the maximum attack the most, then strength with the
// gold that is not saved for the next training or the next better weapon.
// Stops spending once the character has trained to `targetLevel`.
void visitTownAsPlanned(game::Character& character, Tactics tactics, int targetLevel, LoopRun& run);

LoopRun playLoop(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, float clock,
                 const std::filesystem::path& folder);

// The runs of one class and tactic for the seeds 0 to count - 1.
struct LoopTally {
  std::vector<LoopRun> runs;
  int reached() const;
  int died() const;
  double reachedShare() const;
  double diedShare() const;
  // Medians over the runs that reached the level (0 when none did).
  double medianFights() const;
  // The level at which the best weapon was bought, over all runs, a run
  // that never bought it counted above every level.
  double medianBestWeaponLevel() const;
  // The share of the gold earned that was spent, over the runs that reached the level.
  double spentShare() const;
};

// Played on every core, each worker's files in a folder of its own in `folder`.
LoopTally loopTally(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, int count,
                    const std::filesystem::path& folder);

}  // namespace zuvav::balance
