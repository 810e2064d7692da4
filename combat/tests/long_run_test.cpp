// Thousands of encounters in one run of the whole program, with the game's
// own generator and a clock that stands still: kills, escapes, Enter on "NO
// BATTLE" and the other commands, played by a scripted player that answers
// what the screen asks. The run ends as a short one does, and neither the
// stack nor the heap grows with the number of encounters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "combat/encounters.h"
#include "combat/enemy_roster.h"
#include "combat/game_loop.h"
#include "combat/handoff_files.h"
#include "combat_fixture.h"

// Live heap blocks of this test program, counted by its own operator new.
namespace {
std::atomic<long> liveBlocks{0};
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  ++liveBlocks;
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  --liveBlocks;
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using testing_support::CombatFixture;

// The cells that show values or messages; everything else on the combat
// screen (frame, labels, menu, titles) is the same at every command key.
struct Area {
  int row, first, last;
};
const std::vector<Area> kChangingAreas = {
    {2, 15, 39}, {3, 15, 39}, {4, 14, 39}, {6, 17, 24}, {6, 31, 39}, {7, 20, 39}, {8, 16, 39}, {9, 16, 39},
    {11, 16, 20}, {11, 35, 39}, {12, 15, 20}, {12, 27, 39},
    {2, 52, 76}, {3, 52, 76}, {4, 51, 76}, {6, 54, 62}, {6, 68, 76}, {7, 57, 76}, {8, 53, 76}, {9, 53, 76},
    {11, 53, 57}, {11, 72, 76}, {12, 52, 57}, {12, 64, 76},
    {16, 44, 76}, {17, 44, 76}, {18, 44, 76}, {19, 44, 76}, {20, 44, 76}, {21, 44, 76},
};

// The screen without the cells that change: frame, labels, menu.
std::vector<std::string> skeleton(const console::Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string text;
    for (int column = 1; column <= console::Screen::kColumns; ++column) {
      const bool changing = std::any_of(kChangingAreas.begin(), kChangingAreas.end(), [&](const Area& a) {
        return a.row == row && column >= a.first && column <= a.last;
      });
      const console::Cell& cell = screen.at(row, column);
      text += changing ? std::string("?") : std::to_string(cell.color) + ":" + std::to_string(cell.ch) + ",";
    }
    rows.push_back(text);
  }
  return rows;
}

bool boxShows(const console::Screen& screen, const std::string& text) {
  for (int row = 16; row <= 21; ++row) {
    if (screen.text(row, 47, 74).starts_with(text)) return true;
  }
  return false;
}

// What one run saw and how it ended.
struct Outcome {
  int encounters = 0;
  int kills = 0;
  int escapes = 0;
  int noBattles = 0;
  std::uintptr_t lowestStack = UINTPTR_MAX;
  std::uintptr_t highestStack = 0;
  long mostBlocksEarly = 0;
  long mostBlocksLate = 0;
  std::vector<std::string> lastCommandScreen;
  combat::Character character;
  std::string options;
  std::string characterFile;
};

// Plays until `wanted` encounters have begun, then quits at the next command.
Outcome play(int wanted) {
  CombatFixture f;
  f.console.setRandomSource(std::make_unique<console::Lcg24>());
  f.keys.setClock(43200.25f);
  combat::Character character = testing_support::sampleCharacter();
  character.level = 10;
  character.hp = character.maxHp = 5000;
  character.maxAttack = 9999999;  // kills at a blow or two
  combat::HandOff handOff = testing_support::sampleHandOff();
  handOff.switches[0] = "ON";  // every enemy blow misses: the character outlives the run
  f.writeHandOffFiles(character, handOff);

  Outcome run;
  int waits = 0;
  int commands = 0;          // of the run
  int commandsHere = 0;      // of the current encounter
  bool quitting = false;
  f.keys.onKeyWait([&](const console::Screen& screen) {
    const long blocks = liveBlocks.load();
    const char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    run.lowestStack = std::min(run.lowestStack, address);
    run.highestStack = std::max(run.highestStack, address);
    ++waits;

    const combat::Game& game = f.game;
    if (boxShows(screen, "YOU ARE FIGHTING A LEVEL") || boxShows(screen, "NO BATTLE")) {
      ++run.encounters;
      if (run.encounters <= wanted / 10) run.mostBlocksEarly = std::max(run.mostBlocksEarly, blocks);
      if (run.encounters > wanted - wanted / 10) {
        run.mostBlocksLate = std::max(run.mostBlocksLate, blocks);
      }
      if (!game.enemy.present()) ++run.noBattles;
      commandsHere = 0;
      f.keys.pushKeys(" ");
      return;
    }
    if (boxShows(screen, "DO YOU WANT IT? (Y/N)")) {
      f.keys.pushKeys(waits % 3 == 0 ? "x" : "n");  // a stray key first, now and then
      return;
    }
    if (boxShows(screen, "YOU KILLED IT!")) ++run.kills;
    if (boxShows(screen, "YOU ESCAPED THE FIGHT!")) ++run.escapes;
    if (boxShows(screen, "PRESS ANY KEY")) {
      f.keys.pushKeys(waits % 2 == 0 ? "k" : "\r");
      return;
    }
    // A command key.
    if (quitting || run.encounters >= wanted) {
      if (!quitting) run.lastCommandScreen = skeleton(screen);
      quitting = true;
      f.keys.pushKeys("q");
      return;
    }
    ++commands;
    if (!game.enemy.present()) {
      f.keys.pushKey(commands % 7 == 0 ? 'x' : console::kEnter);
      return;
    }
    // Every third enemy is met by attempts to run away, the others by blows
    // mixed with the stats view, a spell the class cannot cast and keys that
    // are no command.
    const std::string_view plan = run.encounters % 3 == 0 ? "RrRf" : "FVCX1f";
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(commandsHere++), plan.size() - 1);
    f.keys.pushKey(static_cast<unsigned char>(plan[step]));
  });

  EXPECT_EQ(combat::runCombat(f.game, "/KV_COMBAT"), 0);
  run.character = f.game.character;
  run.options = f.folder.read(combat::kOptionsFile);
  run.characterFile = f.folder.read(combat::kCharacterFile);
  return run;
}

TEST(LongRun, ThousandsOfEncountersEndAsAShortRunDoes) {
  const Outcome shortRun = play(12);
  const Outcome longRun = play(4000);

  EXPECT_GE(longRun.encounters, 4000);
  // Each way out of an encounter, many times over.
  EXPECT_GT(longRun.kills, 500) << longRun.kills;
  EXPECT_GT(longRun.escapes, 200) << longRun.escapes;
  EXPECT_GT(longRun.noBattles, 1000) << longRun.noBattles;

  // Both end with the same quit, the same kind of screen and the same
  // character but for what fighting changes.
  EXPECT_EQ(longRun.options, "\"QUIT\"\r\n");
  EXPECT_EQ(shortRun.options, longRun.options);
  EXPECT_EQ(longRun.lastCommandScreen, shortRun.lastCommandScreen);
  combat::Character expected = shortRun.character;
  expected.experience = longRun.character.experience;
  expected.gold = longRun.character.gold;
  expected.hp = longRun.character.hp;
  EXPECT_EQ(longRun.character, expected);
  EXPECT_LE(longRun.character.experience, 999999.0f);
  EXPECT_EQ(longRun.character.gold, 999999.0f);
  EXPECT_EQ(longRun.character.hp, 5000.0f);

  // The chain of encounters never nests: every key wait sits at about the
  // same depth of the stack, however many encounters came before.
  EXPECT_LT(longRun.highestStack - longRun.lowestStack, 16384u);
  EXPECT_LT(longRun.highestStack - longRun.lowestStack, shortRun.highestStack - shortRun.lowestStack + 4096);

  // Nothing piles up on the heap: the last tenth of the run holds no more
  // blocks than the first tenth did.
  EXPECT_GT(longRun.mostBlocksEarly, 0);
  EXPECT_LE(longRun.mostBlocksLate, longRun.mostBlocksEarly + 4);
}

}  // namespace
