// The launcher's numbers (starting values, gains per level, the training
// rule, the shop's prices) checked with the real combat code over fixed
// clock seeds: over the whole loop of fights, rests, training and the shop
// every class reaches level 3 in most runs, and none takes more than twice
// as many fights as another.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/balance/balance.h"
#include "zuvav/character_creation.h"
#include "zuvav/shop.h"
#include "zuvav/town.h"

namespace {

using zuvav::balance::Tactics;

constexpr int kSeeds = 200;
constexpr int kTargetLevel = 3;
constexpr int kMaxFights = 400;

game::Character fresh(std::string_view code) { return zuvav::newCharacter("SIMULATED", *game::findClass(code)); }

TEST(Balance, OverTheWholeLoopEveryClassReachesLevelThreeAtAComparablePace) {
  zuvav::balance::ScratchFolder folder;
  double slowest = 0;
  double fastest = 1e9;
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    std::vector<Tactics> tactics = {Tactics::Melee};
    if (characterClass.spellBook != game::SpellBook::None) tactics.push_back(Tactics::Spells);
    for (const Tactics tactic : tactics) {
      SCOPED_TRACE(std::string(characterClass.name) + (tactic == Tactics::Melee ? " melee" : " spells"));
      const zuvav::balance::LoopTally tally = zuvav::balance::loopTally(
          zuvav::newCharacter("SIMULATED", characterClass), tactic, kTargetLevel, kMaxFights, kSeeds, folder.path());
      EXPECT_EQ(tally.runs, kSeeds);
      EXPECT_GE(tally.reachedShare(), 0.8);
      EXPECT_EQ(tally.reached + tally.died, tally.runs) << "every run decided";
      slowest = std::max(slowest, tally.medianFights());
      fastest = std::min(fastest, tally.medianFights());
    }
  }
  EXPECT_GT(fastest, 0);
  EXPECT_LE(slowest, 2 * fastest) << "the slowest median " << slowest << ", the fastest " << fastest;
}

TEST(Balance, TheSimulatedTownRestsTrainsAsFarAsItCanAndBuysTheBestWeapon) {
  game::Character c = fresh("1");
  c.hp = 5;
  c.experience = zuvav::experienceToTrain(2);  // enough for level 3, not for 4
  c.gold = zuvav::kShopWeapons[2].price + 1;
  zuvav::balance::LoopRun run;
  zuvav::balance::visitTownAsPlanned(c, run);
  EXPECT_EQ(c.level, 3);
  EXPECT_EQ(c.hp, c.maxHp);
  EXPECT_EQ(c.weaponName, zuvav::kShopWeapons[2].name);
  EXPECT_EQ(c.gold, 1);
  EXPECT_EQ(run.townVisits, 1);
  EXPECT_EQ(run.weaponsBought, 1);
}

TEST(Balance, CastersWinWithTheirSpellsUntilThePointsRunOut) {
  zuvav::balance::ScratchFolder folder;
  for (const std::string_view code : {"2", "3"}) {
    SCOPED_TRACE(code);
    const zuvav::balance::Tally melee = zuvav::balance::firstFights(fresh(code), Tactics::Melee, 100, folder.path());
    const zuvav::balance::Tally spells = zuvav::balance::firstFights(fresh(code), Tactics::Spells, 100, folder.path());
    EXPECT_GT(spells.wonShare(), melee.wonShare());
    // Without a rest the points run out and the character dies sooner or later.
    const double kills = zuvav::balance::killsBeforeDeath(fresh(code), Tactics::Spells, 40, 30, folder.path());
    EXPECT_GE(kills, 1.5);
    EXPECT_LT(kills, 30);
  }
}

TEST(Balance, TheSimulatedPlayerPlaysTheRealGameTheSameWayForTheSameSeed) {
  zuvav::balance::ScratchFolder folder;
  // The same seed plays the same fight; kills wanted are made, then the run quits.
  const auto first = zuvav::balance::playCombat(fresh("1"), Tactics::Melee, 2, zuvav::balance::clockForSeed(7), folder.path());
  const auto again = zuvav::balance::playCombat(fresh("1"), Tactics::Melee, 2, zuvav::balance::clockForSeed(7), folder.path());
  EXPECT_EQ(first.kills, again.kills);
  EXPECT_EQ(first.died, again.died);
  EXPECT_TRUE(first.decided);
  EXPECT_TRUE(first.died || first.kills == 2);

  const auto loop = zuvav::balance::playLoop(fresh("2"), Tactics::Spells, 3, kMaxFights, zuvav::balance::clockForSeed(3), folder.path());
  const auto loopAgain = zuvav::balance::playLoop(fresh("2"), Tactics::Spells, 3, kMaxFights, zuvav::balance::clockForSeed(3), folder.path());
  EXPECT_EQ(loop.fights, loopAgain.fights);
  EXPECT_EQ(loop.reached, loopAgain.reached);
  EXPECT_GT(loop.townVisits, 0) << "the loop goes through the town";
}

}  // namespace
