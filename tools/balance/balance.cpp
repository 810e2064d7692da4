// The simulated player, the fights it plays and the loop around them.
#include "balance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
#include "zuvav/rest.h"
#include "zuvav/shop.h"
#include "zuvav/training.h"

namespace zuvav::balance {
namespace {

// Far more keys than any fight takes; a run that needs more is undecided.
constexpr std::size_t kMaxKeys = 20000;
constexpr double kSecondsPerKey = 0.5;
constexpr double kDay = 86400;
constexpr int kMessageColumn = 47;
constexpr int kMessageEnd = 74;
// A caster of the spells tactic spends points only on an enemy that would
// cost it more than this share of its HP by blows alone, and heals below
// a third of its HP.
constexpr double kSpellsAbove = 0.2;
constexpr double kHealBelow = 1.0 / 3;

std::string messageRow(const console::Screen& screen, int row) {
  std::string text = screen.text(row, kMessageColumn, kMessageEnd);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The gold of "YOU FOUND 15984 GOLD"; 0 for any other line.
double foundGold(const std::string& line) {
  constexpr std::string_view kFound = "YOU FOUND ";
  if (!line.starts_with(kFound) || !line.ends_with(" GOLD")) return 0;
  return std::strtod(line.c_str() + kFound.size(), nullptr);
}

std::vector<game::SpellOffer> offersOf(const game::Character& c) {
  const game::CharacterClass* characterClass = game::findClass(c.classCode);
  if (characterClass == nullptr) return {};
  return game::spellOffers(characterClass->spellBook);
}

// What a damage spell takes from the enemy.
double damageOf(const game::SpellOffer& spell, const game::Character& c) {
  return spell.amount == game::SpellAmount::TimesLevel ? spell.value * c.level : spell.value;
}

bool isAttack(const game::SpellOffer& spell) { return spell.effect == game::SpellEffect::Damage; }

// The cheapest attack spell of the character's book, or nothing.
std::optional<game::SpellOffer> cheapestAttack(const game::Character& c) {
  std::optional<game::SpellOffer> cheapest;
  for (const game::SpellOffer& spell : offersOf(c)) {
    if (isAttack(spell) && (!cheapest || spell.cost < cheapest->cost)) cheapest = spell;
  }
  return cheapest;
}

std::optional<game::SpellOffer> offerNamed(const game::Character& c, std::string_view name) {
  for (const game::SpellOffer& spell : offersOf(c)) {
    if (spell.name == name) return spell;
  }
  return std::nullopt;
}

// What the enemy's blows take, on average, while the character needs
// `damage` a turn to kill it: every turn but the last is answered.
double expectedLoss(const combat::Enemy& enemy, double damage) {
  const double turns = std::ceil(std::max(0.0, static_cast<double>(enemy.hp)) / std::max(damage, 1.0));
  return std::max(0.0, turns - 1) * static_cast<double>(enemy.maxAttack) / 2;
}

// What one turn does: a blow, a spell, or running away.
struct Action {
  enum Kind { Fight, Cast, Flee } kind = Fight;
  std::optional<game::SpellOffer> spell;
};

// Reads the screen and the game at every key wait and answers with one key.
class Player {
 public:
  // Plays until `killsWanted` kills (then quits); with `loop`, instead
  // until it wants the town (and gets there) or has met `maxFights` enemies.
  Player(combat::Game& game, console::Headless& keys, Tactics tactics, int killsWanted, double clock, bool loop = false,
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
  // The gold the kills offered ("YOU FOUND 15984 GOLD"), before the cap.
  double goldFound() const { return goldFound_; }

 private:
  const game::Character& me() const { return game_.character; }

  char choose(const console::Screen& screen) {
    const std::string top = messageRow(screen, 16);
    if (top == "YOU KILLED IT!") {
      ++kills_;
      goldFound_ += foundGold(messageRow(screen, 18));
      return ' ';
    }
    if (top.starts_with("YOU ARE FIGHTING A LEVEL")) {
      ++fights_;
      return ' ';
    }
    if (messageRow(screen, 20).starts_with("DO YOU WANT IT?")) return betterWeapon() ? 'Y' : 'N';
    if (top.find("CHOOSE SPELL") != std::string::npos) return spellPageKey(screen);
    if (loop_) {
      if (!game_.enemy.present()) {
        if (fights_ >= maxFights_) return 'Q';
        return wantsTown() ? 'T' : console::kEnter;
      }
    } else {
      if (kills_ >= killsWanted_) return 'Q';
      if (!game_.enemy.present()) return console::kEnter;
    }
    return keyFor(decide());
  }

  char keyFor(const Action& action) {
    switch (action.kind) {
      case Action::Fight: return 'F';
      case Action::Flee: return 'R';
      case Action::Cast: wanted_ = action.spell; return 'C';
    }
    return 'F';
  }

  // The death page opens at full HP and SP (the necromancer's book).
  bool deathPageOpen() const {
    return me().hp == me().maxHp && me().sp == me().maxSp && offerNamed(me(), "DEATH").has_value();
  }

  bool affordable(const game::SpellOffer& spell) const { return !spell.testsSp || spell.cost <= me().sp; }

  Action decide() const {
    const game::Character& c = me();
    const combat::Enemy& enemy = game_.enemy;
    const double meleeLoss = expectedLoss(enemy, static_cast<double>(c.maxAttack) / 2);
    const bool spells = tactics_ == Tactics::Spells && !offersOf(c).empty();
    if (spells && deathPageOpen()) {
      // C offers nothing but DEATH now: worth its points only against an enemy too strong for blows.
      if (meleeLoss > kFleeShare * c.hp && affordable(*offerNamed(c, "DEATH"))) return {Action::Cast, offerNamed(c, "DEATH")};
      return {};
    }
    if (spells) {
      const std::optional<game::SpellOffer> heal = offerNamed(c, "HEAL");
      if (heal && c.hp < c.maxHp * kHealBelow && affordable(*heal)) return {Action::Cast, heal};
    }
    if (c.hp < c.maxHp * kRestBelow) return {Action::Flee, std::nullopt};
    Action action;
    double loss = meleeLoss;
    if (spells && meleeLoss > kSpellsAbove * c.hp) {
      if (const std::optional<game::SpellOffer> spell = bestAttack(enemy)) {
        action = {Action::Cast, spell};
        loss = expectedLoss(enemy, damageOf(*spell, c));
      }
    }
    if (loss > kFleeShare * c.hp) return {Action::Flee, std::nullopt};
    return action;
  }

  // The cheapest spell the points pay for that kills the enemy at once, else
  // the one that takes the most; nothing when no spell beats a blow.
  std::optional<game::SpellOffer> bestAttack(const combat::Enemy& enemy) const {
    std::optional<game::SpellOffer> killing;
    std::optional<game::SpellOffer> strongest;
    for (const game::SpellOffer& spell : offersOf(me())) {
      if (!isAttack(spell) || !affordable(spell)) continue;
      const double damage = damageOf(spell, me());
      if (damage >= enemy.hp && (!killing || spell.cost < killing->cost)) killing = spell;
      if (!strongest || damage > damageOf(*strongest, me())) strongest = spell;
    }
    const std::optional<game::SpellOffer> chosen = killing ? killing : strongest;
    if (!chosen || damageOf(*chosen, me()) <= static_cast<double>(me().maxAttack) / 2) return std::nullopt;
    return chosen;
  }

  // On a spell page: the wanted spell's key on its own page, else M to the next.
  char spellPageKey(const console::Screen& screen) const {
    const bool deathPage = messageRow(screen, 18).starts_with("1) DEATH");
    const bool firstPage = !deathPage && messageRow(screen, 19).starts_with("1) LAVA");
    const std::string_view page = deathPage ? "DEATH PAGE" : firstPage ? "PAGE 1" : "PAGE 2";
    if (!wanted_) return console::kEsc;
    if (wanted_->page == page) return wanted_->key;
    if (deathPage) return console::kEsc;  // the wanted spell is not on the only page offered
    return 'M';
  }

  // Back to the town to rest, train, buy spell points or a better weapon, or train strength.
  bool wantsTown() const {
    const game::Character& c = me();
    if (c.hp < c.maxHp * kTownBelow) return true;
    if (canTrain(c) || bestAffordableWeapon(c) != nullptr) return true;
    if (tactics_ == Tactics::Spells) {
      const std::optional<game::SpellOffer> cheapest = cheapestAttack(c);
      if (cheapest && c.sp < cheapest->cost && c.gold >= cheapest->cost * spellPointPrice(c)) return true;
    }
    return false;
  }

  bool betterWeapon() const {
    return game::maxAttackForClass(game_.character, game_.enemy.weaponAttack) > game_.character.maxAttack;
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
  double goldFound_ = 0;
  std::optional<game::SpellOffer> wanted_;
};

// The files combat reads, for the character.
void prepareFolder(const console::FileStore& files, const game::Character& character) {
  game::HandOff handOff = freshHandOff();
  handOff.videoChoice = "2";
  files.replace(game::kConfigFile, game::configurationContent(handOff));
  files.replace(game::kGameDataFile, game::gameDataContent(handOff));
  files.replace(game::kCharacterFile, game::characterFileContent(character, handOff));
}

// The weapon the player saves for: the cheapest of the shop that would raise
// its maximum attack, offered yet or not.
const ShopWeapon* nextWeapon(const game::Character& c) {
  const ShopWeapon* next = nullptr;
  for (const ShopWeapon& weapon : kShopWeapons) {
    if (game::maxAttackForClass(c, weapon.attack) <= c.maxAttack) continue;
    if (next == nullptr || weapon.price < next->price) next = &weapon;
  }
  return next;
}

// The gold kept back from strength: the next training and the next weapon.
double savedFor(const game::Character& c) {
  const ShopWeapon* next = nextWeapon(c);
  return static_cast<double>(trainingPrice(c.level)) + (next != nullptr ? next->price : 0);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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
    character.gold = std::max(character.gold, trainingPrice(character.level));
    train(character);
    rest(character);
    character.sp = character.maxSp;
  }
  return character;
}

void visitTownAsPlanned(game::Character& c, Tactics tactics, int targetLevel, LoopRun& run) {
  ++run.townVisits;
  // Every purchase goes through here: the gold it took is counted under `spentOn`.
  const auto buy = [&](const game::Character& bought, double& spentOn) {
    const double paid = static_cast<double>(c.gold) - static_cast<double>(bought.gold);
    spentOn += paid;
    run.goldSpent += paid;
    c = bought;
  };
  rest(c);
  while (canTrain(c)) {
    game::Character next = c;
    train(next);
    buy(next, run.spentOnTraining);
    if (c.level >= static_cast<float>(targetLevel)) {
      run.reached = true;
      return;
    }
  }
  if (tactics == Tactics::Spells) buy(withSpellPointsBought(c), run.spentOnSpellPoints);
  while (const ShopWeapon* weapon = bestAffordableWeapon(c)) {
    buy(withWeaponBought(c, *weapon), run.spentOnWeapons);
    ++run.weaponsBought;
    if (weapon == &kShopWeapons.back()) run.bestWeaponLevel = c.level;
  }
  while (static_cast<double>(c.gold) - strengthPrice(c) >= savedFor(c)) {
    buy(withStrengthTrained(c), run.spentOnStrength);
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
    Player player(game, keys, tactics, 0, std::fmod(now, kDay), true, maxFights - run.fights);
    keys.onKeyWait([&](const console::Screen& s) { player.onKeyWait(s); });
    combat::runCombat(game, console::launch::kCombatToken);
    now += kSecondsPerKey * static_cast<double>(keys.keysRead() + 1);
    run.fights += player.fights();

    const std::string step = game::readOptions(files.read(game::kOptionsFile));
    const float goldBefore = c.gold;
    game::HandOff handOff;
    game::readCharacterFile(files.read(game::kCharacterFile), c, handOff);
    const double earned = std::max(0.0, static_cast<double>(c.gold) - static_cast<double>(goldBefore));
    run.goldEarned += earned;
    run.goldLostAtCap += std::max(0.0, player.goldFound() - earned);
    if (step == game::kStepDead) {
      run.died = true;
    } else if (step == game::kStepTown) {
      visitTownAsPlanned(c, tactics, targetLevel, run);
    } else if (keys.keysRead() >= kMaxKeys) {
      break;  // undecided
    }
  }
  run.level = c.level;
  return run;
}

int LoopTally::reached() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const LoopRun& r) { return r.reached; }));
}

int LoopTally::died() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const LoopRun& r) { return r.died; }));
}

double LoopTally::reachedShare() const { return runs.empty() ? 0 : static_cast<double>(reached()) / static_cast<double>(runs.size()); }

double LoopTally::diedShare() const { return runs.empty() ? 0 : static_cast<double>(died()) / static_cast<double>(runs.size()); }

double LoopTally::medianFights() const {
  std::vector<double> fights;
  for (const LoopRun& r : runs) {
    if (r.reached) fights.push_back(r.fights);
  }
  return median(fights);
}

double LoopTally::medianBestWeaponLevel() const {
  constexpr double kNever = 1e9;
  std::vector<double> levels;
  for (const LoopRun& r : runs) levels.push_back(r.bestWeaponLevel > 0 ? r.bestWeaponLevel : kNever);
  return median(levels);
}

double LoopTally::spentShare() const {
  double earned = 0;
  double spent = 0;
  for (const LoopRun& r : runs) {
    if (!r.reached) continue;
    earned += r.goldEarned;
    spent += r.goldSpent;
  }
  return earned == 0 ? 0 : spent / earned;
}

// The seeds are played side by side, each worker with a folder of its own
// in `folder`: a run depends only on its seed, so the tally is the same as
// one after the other, in a fraction of the time (the sanitized suite runs
// it unoptimised).
LoopTally loopTally(const game::Character& character, Tactics tactics, int targetLevel, int maxFights, int count,
                    const std::filesystem::path& folder) {
  LoopTally tally;
  tally.runs.resize(static_cast<std::size_t>(std::max(count, 0)));
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::max(count, 1));
  std::atomic<int> nextSeed = 0;
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(workers));
  std::vector<std::thread> threads;
  for (int worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      try {
        const std::filesystem::path own = folder / ("worker-" + std::to_string(worker));
        std::filesystem::create_directories(own);
        for (int seed = nextSeed++; seed < count; seed = nextSeed++) {
          tally.runs[static_cast<std::size_t>(seed)] =
              playLoop(character, tactics, targetLevel, maxFights, clockForSeed(seed), own);
        }
        std::filesystem::remove_all(own);
      } catch (...) {
        failures[static_cast<std::size_t>(worker)] = std::current_exception();
        nextSeed = count;  // the others stop at their next seed
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return tally;
}

}  // namespace zuvav::balance
