// The simulated player, the fights it plays and the loop around them.
#include "balance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

#include "combat/game_loop.h"
#include "combat/start_up.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "game/spell_book.h"
#include "zuvav/game_folder.h"
#include "zuvav/launcher.h"
#include "zuvav/shop.h"
#include "zuvav/town.h"

namespace zuvav::balance {
namespace {

// Far more keys than any fight takes; a run that needs more is undecided.
constexpr std::size_t kMaxKeys = 20000;
constexpr double kSecondsPerKey = 0.5;
constexpr double kDay = 86400;
constexpr int kMessageColumn = 47;
constexpr int kMessageEnd = 74;

// The prices the simulated player looks at, from the game's own spell pages:
// MANGLE, its cheapest attack on every page it reaches, and HEAL.
struct SpellCosts {
  float attack = 0;
  float heal = 0;
};

std::optional<SpellCosts> costsFor(const std::string& classCode) {
  const game::CharacterClass* characterClass = game::findClass(classCode);
  if (characterClass == nullptr || characterClass->spellBook == game::SpellBook::None) return std::nullopt;
  SpellCosts costs;
  for (const game::SpellOffer& spell : game::spellOffers(characterClass->spellBook)) {
    if (spell.name == "MANGLE") costs.attack = spell.cost;
    if (spell.name == "HEAL") costs.heal = spell.cost;
  }
  return costs;
}

// The loop's rules of thumb: back to the town below half the HP.
constexpr double kRestBelow = 0.5;

std::string messageRow(const console::Screen& screen, int row) {
  std::string text = screen.text(row, kMessageColumn, kMessageEnd);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Reads the screen and the game at every key wait and answers with one key.
class Player {
 public:
  // Plays until `killsWanted` kills (then quits); with `loop`, instead
  // until it wants the town (and gets there) or has met `maxFights` enemies.
  Player(combat::Game& game, console::Headless& keys, Tactics tactics, int killsWanted, float clock, bool loop = false,
         int maxFights = 0)
      : game_(game),
        keys_(keys),
        tactics_(tactics),
        killsWanted_(killsWanted),
        clock_(clock),
        loop_(loop),
        maxFights_(maxFights) {}

  void onKeyWait(const console::Screen& screen) {
    if (keys_.keysRead() >= kMaxKeys) return;  // no key: the run ends as a quit
    keys_.setClock(static_cast<float>(std::fmod(clock_ + kSecondsPerKey * static_cast<double>(keys_.keysRead()), kDay)));
    keys_.pushKey(choose(screen));
  }

  int kills() const { return kills_; }
  int fights() const { return fights_; }

 private:
  char choose(const console::Screen& screen) {
    const std::string top = messageRow(screen, 16);
    if (top == "YOU KILLED IT!") {
      ++kills_;
      return ' ';
    }
    if (top.starts_with("YOU ARE FIGHTING A LEVEL")) ++fights_;
    if (messageRow(screen, 20).starts_with("DO YOU WANT IT?")) return betterWeapon() ? 'Y' : 'N';
    if (top.find("CHOOSE SPELL") != std::string::npos) return spellPageKey(screen);
    if (loop_) {
      if (fights_ >= maxFights_ && !game_.enemy.present()) return 'Q';
      if (!game_.enemy.present()) return wantsTown() ? 'T' : console::kEnter;
      if (weakened()) return 'R';  // away from the fight, towards the town
    } else {
      if (kills_ >= killsWanted_) return 'Q';
      if (!game_.enemy.present()) return console::kEnter;
    }
    return wantsSpell() ? 'C' : 'F';
  }

  // Low on HP, or a caster out of the points for its attack spell.
  bool weakened() const {
    const game::Character& c = game_.character;
    if (c.hp < c.maxHp * kRestBelow) return true;
    const std::optional<SpellCosts> costs = costsFor(c.classCode);
    return tactics_ == Tactics::Spells && costs && c.sp < costs->attack && c.maxSp >= costs->attack;
  }

  // Back to the town to rest, train or buy a better weapon.
  bool wantsTown() const {
    const game::Character& c = game_.character;
    return weakened() || canTrain(c) || bestAffordableWeapon(c) != nullptr;
  }

  bool betterWeapon() const {
    return game::maxAttackForClass(game_.character, game_.enemy.weaponAttack) > game_.character.maxAttack;
  }

  bool wantsHeal() const {
    const game::Character& c = game_.character;
    const std::optional<SpellCosts> costs = costsFor(c.classCode);
    return costs && c.hp * 3 < c.maxHp && c.sp >= costs->heal;
  }

  bool wantsSpell() const {
    if (tactics_ != Tactics::Spells) return false;
    const std::optional<SpellCosts> costs = costsFor(game_.character.classCode);
    return costs && (wantsHeal() || game_.character.sp >= costs->attack);
  }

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
  bool loop_;
  int maxFights_;
  int kills_ = 0;
  int fights_ = 0;
};

// The files combat reads, for the character.
void prepareFolder(const console::FileStore& files, const game::Character& character) {
  game::HandOff handOff = freshHandOff();
  handOff.videoChoice = "2";
  files.replace(game::kConfigFile, game::configurationContent(handOff));
  files.replace(game::kGameDataFile, game::gameDataContent(handOff));
  files.replace(game::kCharacterFile, game::characterFileContent(character, handOff));
}

}  // namespace

float clockForSeed(int seed) {
  constexpr long kHundredthsPerDay = 8640000;
  const long hundredths = (static_cast<long>(seed) * 123457L + 4321L) % kHundredthsPerDay;
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

Outcome playCombat(const game::Character& character, Tactics tactics, int killsWanted, float clock,
                   const std::filesystem::path& folder) {
  const console::FileStore files(folder);
  prepareFolder(files, character);

  console::Headless keys;
  keys.setClock(clock);
  console::Console console(keys);
  combat::Game game(console, files);
  Player player(game, keys, tactics, killsWanted, clock);
  keys.onKeyWait([&](const console::Screen& s) { player.onKeyWait(s); });
  combat::runCombat(game, console::launch::kCombatToken);

  Outcome outcome;
  outcome.kills = player.kills();
  outcome.died = game::readOptions(files.read(game::kOptionsFile)) == game::kStepDead;
  outcome.decided = outcome.died || outcome.kills >= killsWanted;
  return outcome;
}

Tally firstFights(const game::Character& character, Tactics tactics, int count, const std::filesystem::path& folder) {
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

double killsBeforeDeath(const game::Character& character, Tactics tactics, int count, int cap,
                        const std::filesystem::path& folder) {
  long kills = 0;
  for (int seed = 0; seed < count; ++seed) kills += playCombat(character, tactics, cap, clockForSeed(seed), folder).kills;
  return count == 0 ? 0 : static_cast<double>(kills) / count;
}

ScratchFolder::ScratchFolder() {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / "vornal-balance-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder in " + base.string());
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

game::Character trained(game::Character character, int levels) {
  for (int i = 0; i < levels; ++i) {
    character.experience = std::max(character.experience, experienceToTrain(character.level));
    train(character);
    rest(character);
  }
  return character;
}

void visitTownAsPlanned(game::Character& c, LoopRun& run) {
  ++run.townVisits;
  rest(c);
  while (canTrain(c)) train(c);
  while (const ShopWeapon* weapon = bestAffordableWeapon(c)) {
    c = withWeaponBought(c, *weapon);
    ++run.weaponsBought;
  }
}

LoopRun playLoop(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, float clock,
                 const std::filesystem::path& folder) {
  const console::FileStore files(folder);
  game::Character c = character;
  LoopRun run;
  double now = clock;
  while (!run.reached && !run.died && run.fights < maxFights) {
    prepareFolder(files, c);
    console::Headless keys;
    keys.setClock(static_cast<float>(std::fmod(now, kDay)));
    console::Console screen(keys);
    combat::Game game(screen, files);
    Player player(game, keys, tactics, 0, static_cast<float>(std::fmod(now, kDay)), true, maxFights - run.fights);
    keys.onKeyWait([&](const console::Screen& s) { player.onKeyWait(s); });
    combat::runCombat(game, console::launch::kCombatToken);
    now += kSecondsPerKey * static_cast<double>(keys.keysRead() + 1);
    run.fights += player.fights();

    const std::string step = game::readOptions(files.read(game::kOptionsFile));
    game::HandOff handOff;
    game::readCharacterFile(files.read(game::kCharacterFile), c, handOff);
    if (step == game::kStepDead) {
      run.died = true;
    } else if (step == game::kStepTown) {
      visitTownAsPlanned(c, run);
      run.reached = c.level >= static_cast<float>(targetLevel);
    } else if (keys.keysRead() >= kMaxKeys) {
      break;  // undecided
    }
  }
  return run;
}

double LoopTally::medianFights() const {
  if (fightsToTarget.empty()) return 0;
  std::vector<int> sorted = fightsToTarget;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

LoopTally loopTally(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, int count,
                    const std::filesystem::path& folder) {
  LoopTally tally;
  for (int seed = 0; seed < count; ++seed) {
    const LoopRun run = playLoop(character, tactics, targetLevel, maxFights, clockForSeed(seed), folder);
    ++tally.runs;
    if (run.reached) {
      ++tally.reached;
      tally.fightsToTarget.push_back(run.fights);
    }
    if (run.died) ++tally.died;
  }
  return tally;
}

}  // namespace zuvav::balance
