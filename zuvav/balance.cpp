// The simulated player and the fights it plays.
#include "balance.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

#include "combat/game_loop.h"
#include "combat/handoff_files.h"
#include "combat/start_up.h"
#include "combat/victory.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "launcher.h"
#include "town.h"

namespace zuvav::balance {
namespace {

// Far more keys than any fight takes; a run that needs more is undecided.
constexpr std::size_t kMaxKeys = 20000;
// The simulated clock advances half a second for each key read, so even a run that uses all 20000
// keys spans only 10000 seconds.
constexpr double kSecondsPerKey = 0.5;
constexpr double kDay = 86400;
constexpr int kMessageColumn = 47;
constexpr int kMessageEnd = 74;

struct SpellCosts {
  float attack;  // MANGLE
  float heal;    // HEAL
};
// Costs by class code; null means a class that casts nothing here, so callers must test the
// pointer before using a cost.
const SpellCosts* costsFor(const std::string& classCode) {
  static constexpr SpellCosts kSorcerer{1000, 500};
  static constexpr SpellCosts kNecromancer{1400, 850};
  if (classCode == "2") return &kSorcerer;
  if (classCode == "3") return &kNecromancer;
  return nullptr;
}

// Trailing blanks are cut because choose() compares the whole row with "YOU KILLED IT!", which
// padding would defeat.
std::string messageRow(const console::Screen& screen, int row) {
  std::string text = screen.text(row, kMessageColumn, kMessageEnd);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Reads the screen and the game at every key wait and answers with one key.
class Player {
 public:
  Player(combat::Game& game, console::Headless& keys, Tactics tactics, int killsWanted, float clock)
      : game_(game), keys_(keys), tactics_(tactics), killsWanted_(killsWanted), clock_(clock) {}

  // The time comes from the count of keys read, not from a real clock, so a seed replays the same
  // fight. It wraps at midnight: 86399.5 plus one key gives 0.
  void onKeyWait(const console::Screen& screen) {
    if (keys_.keysRead() >= kMaxKeys) return;  // no key: the run ends as a quit
    keys_.setClock(static_cast<float>(std::fmod(clock_ + kSecondsPerKey * static_cast<double>(keys_.keysRead()), kDay)));
    keys_.pushKey(choose(screen));
  }

  int kills() const { return kills_; }

 private:
  // The order matters. A kill is counted and a weapon offer answered before the quit test, so the
  // last kill wanted is still tallied and its prompts get a fitting key. Only then do the absence
  // of an enemy and the choice of blow or spell count.
  char choose(const console::Screen& screen) {
    const std::string top = messageRow(screen, 16);
    if (top == "YOU KILLED IT!") {
      ++kills_;
      return ' ';
    }
    if (messageRow(screen, 20).starts_with("DO YOU WANT IT?")) return betterWeapon() ? 'Y' : 'N';
    if (top.find("CHOOSE SPELL") != std::string::npos) return spellPageKey(screen);
    if (kills_ >= killsWanted_) return 'Q';
    if (!game_.enemy.present()) return console::kEnter;
    return wantsSpell() ? 'C' : 'F';
  }

  // The found weapon is judged by the attack this class would get from it, and an equal one is
  // refused.
  bool betterWeapon() const {
    return combat::maxAttackForClass(game_.character, game_.enemy.weaponAttack) > game_.character.maxAttack;
  }

  // True strictly below a third of full health: with a maximum of 30, 9 points ask for healing (27
  // < 30) and 10 do not.
  bool wantsHeal() const {
    const combat::Character& c = game_.character;
    const SpellCosts* costs = costsFor(c.classCode);
    return costs && c.hp * 3 < c.maxHp && c.sp >= costs->heal;
  }

  // Healing can justify a spell when the attack is too dear: a sorcerer with 600 points casts if
  // badly hurt, and otherwise strikes with F.
  bool wantsSpell() const {
    if (tactics_ != Tactics::Spells) return false;
    const SpellCosts* costs = costsFor(game_.character.classCode);
    return costs && (wantsHeal() || game_.character.sp >= costs->attack);
  }

  // The page is recognised by its first entry and the row it stands on. DEATH is taken at once,
  // even when healing is wanted; the LAVA page is left with M, and the next key wait chooses from
  // the page that follows.
  char spellPageKey(const console::Screen& screen) const {
    if (messageRow(screen, 18).starts_with("1) DEATH")) return '1';
    if (messageRow(screen, 19).starts_with("1) LAVA")) return 'M';
    return wantsHeal() ? '3' : '2';  // the second page: HEAL or MANGLE
  }

  combat::Game& game_;
  console::Headless& keys_;
  Tactics tactics_;
  int killsWanted_;
  double clock_;
  int kills_ = 0;
};

}  // namespace

// Spreads seeds over the day in hundredths of a second: seed 0 gives 43.21, seed 1 gives 1277.78,
// and seed 70 has wrapped round to 63.11. The multiplier shares no factor with the day's length,
// so seeds from 0 up to 8639999 don't collide.
float clockForSeed(int seed) {
  constexpr long kHundredthsPerDay = 8640000;
  const long hundredths = (static_cast<long>(seed) * 123457L + 4321L) % kHundredthsPerDay;
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

// The character reaches the fight through the hand-off files, rewritten on each call so one folder
// can serve many runs. The caller's character stays unchanged; only the Outcome comes back.
Outcome playCombat(const combat::Character& character, Tactics tactics, int killsWanted, float clock,
                   const std::filesystem::path& folder) {
  const console::FileStore files(folder);
  combat::HandOff handOff = freshHandOff();
  handOff.videoChoice = "2";
  files.replace(combat::kConfigFile, combat::configurationContent(handOff));
  files.replace(combat::kGameDataFile, combat::gameDataContent(handOff));
  files.replace(combat::kCharacterFile, combat::characterFileContent(character, handOff));

  console::Headless keys;
  keys.setClock(clock);
  console::Console screen(keys);
  combat::Game game(screen, files);
  Player player(game, keys, tactics, killsWanted, clock);
  keys.onKeyWait([&](const console::Screen& s) { player.onKeyWait(s); });
  combat::runCombat(game, console::launch::kCombatToken);

  Outcome outcome;
  outcome.kills = player.kills();
  outcome.died = combat::readOptions(files.read(combat::kOptionsFile)) == combat::kStepDead;
  // A run cut off by the key limit, alive and short of its kills, is neither won nor lost.
  outcome.decided = outcome.died || outcome.kills >= killsWanted;
  return outcome;
}

// Seeds always start at 0, so two characters or tactics compared with the same count start from
// the same clocks.
Tally firstFights(const combat::Character& character, Tactics tactics, int count, const std::filesystem::path& folder) {
  Tally tally;
  for (int seed = 0; seed < count; ++seed) {
    const Outcome outcome = playCombat(character, tactics, 1, clockForSeed(seed), folder);
    ++tally.fights;
    if (!outcome.decided) {
      ++tally.undecided;
    } else if (outcome.died) {
      ++tally.lost;
    } else {
      ++tally.won;
    }
  }
  return tally;
}

// A survivor contributes at most about the cap, which holds the mean down: runs of 2, 4 and 30
// kills give 12.
double killsBeforeDeath(const combat::Character& character, Tactics tactics, int count, int cap,
                        const std::filesystem::path& folder) {
  long kills = 0;
  for (int seed = 0; seed < count; ++seed) kills += playCombat(character, tactics, cap, clockForSeed(seed), folder).kills;
  return count == 0 ? 0 : static_cast<double>(kills) / count;
}

ScratchFolder::ScratchFolder() {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
  std::string pattern = (base / "vornal-balance-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder in " + base.string());
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code form keeps a failed removal from throwing out of the destructor, which would
  // end the program.
  std::filesystem::remove_all(path_, error);
}

combat::Character trained(combat::Character character, int levels) {
  for (int i = 0; i < levels; ++i) {
    // Experience is raised only to what the next level needs; a character that already has more
    // keeps it.
    character.experience = std::max(character.experience, experienceToTrain(character.level));
    train(character);
    rest(character);
  }
  return character;
}

}  // namespace zuvav::balance
