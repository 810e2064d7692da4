// The launcher's numbers (starting values, gains per level, the training
// rule and its prices, the shop's tiers, the price of spell points, the
// price of strength) checked with the real combat code over fixed clock
// seeds: over the whole loop of fights, rests, training and the town's
// goods, every class and tactic reaches level 10 in most runs, at a pace
// within half as much again of the others, with a death rate that is real
// but not most; the shop's best weapon comes after level 10, and most of
// the gold won is spent.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/enemy_roster.h"
#include "tools/balance/balance.h"
#include "zuvav/character_creation.h"
#include "zuvav/rest.h"
#include "zuvav/shop.h"
#include "zuvav/training.h"

namespace {

using zuvav::balance::Tactics;

constexpr int kSeeds = 200;
constexpr int kTargetLevel = 10;
constexpr int kMaxFights = 5000;

game::Character fresh(std::string_view code) { return zuvav::newCharacter("SIMULATED", *game::findClass(code)); }

TEST(Balance, OverTheWholeLoopEveryClassAndTacticReachesLevelTenInTheBand) {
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
      ASSERT_EQ(tally.runs.size(), static_cast<std::size_t>(kSeeds));
      EXPECT_EQ(tally.reached() + tally.died(), kSeeds) << "every run decided";
      EXPECT_GE(tally.reachedShare(), 0.6);
      EXPECT_GE(tally.diedShare(), 0.05) << "no row that cannot lose";
      EXPECT_LE(tally.diedShare(), 0.5);
      EXPECT_GE(tally.medianBestWeaponLevel(), kTargetLevel) << "the shop's best weapon comes later";
      EXPECT_GE(tally.spentShare(), 0.6) << "the gold won is spent";
      slowest = std::max(slowest, tally.medianFights());
      fastest = std::min(fastest, tally.medianFights());
    }
  }
  EXPECT_GT(fastest, 0);
  EXPECT_LE(slowest, 1.5 * fastest) << "the slowest median " << slowest << ", the fastest " << fastest;
}

TEST(Balance, TheSimulatedTownTrainsBuysTheBestWeaponAndSpendsTheRestOnStrength) {
  game::Character c = fresh("1");
  c.level = 3;
  c.hp = 5;
  c.experience = zuvav::experienceToTrain(4);  // enough for level 5, not for 6
  const float training = zuvav::trainingPrice(3) + zuvav::trainingPrice(4);
  const zuvav::ShopWeapon& longsword = zuvav::kShopWeapons[2];  // the best sold at level 5
  c.gold = training + longsword.price + 1;  // too little to spare for strength
  zuvav::balance::LoopRun run;
  zuvav::balance::visitTownAsPlanned(c, Tactics::Melee, kTargetLevel, run);
  EXPECT_EQ(c.level, 5);
  EXPECT_EQ(c.hp, c.maxHp);
  EXPECT_EQ(c.weaponName, longsword.name);
  EXPECT_EQ(run.spentOnTraining, training);
  EXPECT_EQ(run.spentOnWeapons, longsword.price);
  EXPECT_EQ(run.goldSpent, run.spentOnTraining + run.spentOnWeapons + run.spentOnStrength);
  EXPECT_EQ(run.weaponsBought, 1);
  EXPECT_EQ(run.townVisits, 1);

  // With gold beyond what the next training and the next weapon need, strength.
  game::Character rich = fresh("1");
  rich.gold = 900000;
  zuvav::balance::LoopRun richRun;
  zuvav::balance::visitTownAsPlanned(rich, Tactics::Melee, kTargetLevel, richRun);
  EXPECT_GT(rich.strength, fresh("1").strength);
  EXPECT_GT(richRun.spentOnStrength, 0);
  const zuvav::ShopWeapon& next = zuvav::kShopWeapons[2];  // not sold at level 1: saved for
  EXPECT_GE(rich.gold, zuvav::trainingPrice(1) + next.price);

  // A caster of the spells tactic buys its points first; the melee tactic does not.
  game::Character caster = fresh("2");
  caster.sp = 0;
  caster.gold = zuvav::spellPointsRefillPrice(caster);
  game::Character meleeCaster = caster;
  zuvav::balance::LoopRun casterRun;
  zuvav::balance::visitTownAsPlanned(caster, Tactics::Spells, kTargetLevel, casterRun);
  EXPECT_EQ(caster.sp, caster.maxSp);
  EXPECT_EQ(casterRun.spentOnSpellPoints, meleeCaster.gold);
  zuvav::balance::visitTownAsPlanned(meleeCaster, Tactics::Melee, kTargetLevel, casterRun);
  EXPECT_EQ(meleeCaster.sp, 0);
}

// The richest kill among the kinds of the roster named.
float richestKill(std::initializer_list<std::string_view> kinds) {
  float richest = 0;
  for (const std::string_view name : kinds) richest = std::max(richest, static_cast<float>(combat::findEnemyKind(name)->gold.max));
  return richest;
}

TEST(Balance, TheNecromancersDeathCostsMoreThanAnyKillOfItsLevelPays) {
  // The loop that could not lose (DEATH, wait for no enemy, rest, DEATH
  // again) pays for the points of every DEATH.
  const float firstBand = richestKill({"APPRENTICE MAGE", "DRUID", "PRIEST", "PICK POCKET", "ELF ARCHER", "BARBARIAN", "SENTINEL"});
  const float secondBand = std::max(firstBand, richestKill({"WIZARD", "GREAT MAGE", "DEMON", "DEMONESS", "SLIME", "SKELETON",
                                                            "BERSERKER", "GNOME WARRIOR", "GHOUL", "GIANT SLIME"}));
  game::Character c = fresh("3");
  for (const float level : {1.0f, 5.0f, 6.0f, 10.0f, 19.0f}) {
    SCOPED_TRACE(level);
    c.level = level;
    c.sp = c.maxSp - 80000;
    EXPECT_GT(zuvav::spellPointsRefillPrice(c), level < 6 ? firstBand : secondBand);
  }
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
  EXPECT_EQ(loop.goldSpent, loopAgain.goldSpent);
  EXPECT_GT(loop.townVisits, 0) << "the loop goes through the town";
  EXPECT_GT(loop.goldEarned, 0);
}

TEST(Balance, GoldTheKillsFindBeyondTheMostACharacterCanHoldIsCountedAsLost) {
  zuvav::balance::ScratchFolder folder;
  game::Character capped = fresh("1");
  capped.gold = game::kRewardCap;
  const auto full = zuvav::balance::playLoop(capped, Tactics::Melee, 2, kMaxFights, zuvav::balance::clockForSeed(5),
                                             folder.path());
  EXPECT_GT(full.goldLostAtCap, 0) << "the kills before the first town find gold that the purse cannot take";
  const auto empty = zuvav::balance::playLoop(fresh("1"), Tactics::Melee, 2, kMaxFights,
                                              zuvav::balance::clockForSeed(5), folder.path());
  EXPECT_GT(empty.goldEarned, 0);
  EXPECT_EQ(empty.goldLostAtCap, 0) << "far below the cap, nothing is lost";
}

}  // namespace
