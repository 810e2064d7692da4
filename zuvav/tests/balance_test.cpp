// The starting values and the training rule, checked with the real combat
// code over fixed clock seeds: a new character wins most fights of the
// first level band but not all, and one level of training helps.
#include <gtest/gtest.h>

#include "zuvav/balance.h"
#include "zuvav/character_creation.h"

namespace {

using zuvav::balance::Tactics;

constexpr int kFights = 100;

TEST(Balance, ANewCharacterWinsMostFirstBandFightsButNotAll) {
  zuvav::balance::ScratchFolder folder;
  for (const combat::CharacterClass& characterClass : combat::kCharacterClasses) {
    SCOPED_TRACE(characterClass.name);
    const combat::Character fresh = zuvav::newCharacter("SIMULATED", characterClass);
    const zuvav::balance::Tally now = zuvav::balance::firstFights(fresh, Tactics::Melee, kFights, folder.path());
    EXPECT_EQ(now.undecided, 0);
    EXPECT_GE(now.wonShare(), 0.6);
    EXPECT_LE(now.wonShare(), 0.97);
    const zuvav::balance::Tally later =
        zuvav::balance::firstFights(zuvav::balance::trained(fresh, 1), Tactics::Melee, kFights, folder.path());
    EXPECT_GT(later.wonShare(), now.wonShare()) << "training must help";
  }
}

TEST(Balance, CastersWinWithTheirSpellsUntilThePointsRunOut) {
  zuvav::balance::ScratchFolder folder;
  for (const std::string_view code : {"2", "3"}) {
    SCOPED_TRACE(code);
    const combat::Character fresh = zuvav::newCharacter("SIMULATED", *combat::findClass(code));
    const zuvav::balance::Tally melee = zuvav::balance::firstFights(fresh, Tactics::Melee, kFights, folder.path());
    const zuvav::balance::Tally spells = zuvav::balance::firstFights(fresh, Tactics::Spells, kFights, folder.path());
    EXPECT_GT(spells.wonShare(), melee.wonShare());
    // Without a rest the points run out and the character dies sooner or later.
    const double kills = zuvav::balance::killsBeforeDeath(fresh, Tactics::Spells, 40, 30, folder.path());
    EXPECT_GE(kills, 1.5);
    EXPECT_LT(kills, 30);
  }
}

TEST(Balance, TheSimulatedPlayerPlaysTheRealGame) {
  zuvav::balance::ScratchFolder folder;
  const combat::Character fresh = zuvav::newCharacter("SIMULATED", *combat::findClass("1"));
  // The same seed plays the same fight; kills wanted are made, then the run quits.
  const auto first = zuvav::balance::playCombat(fresh, Tactics::Melee, 2, zuvav::balance::clockForSeed(7), folder.path());
  const auto again = zuvav::balance::playCombat(fresh, Tactics::Melee, 2, zuvav::balance::clockForSeed(7), folder.path());
  EXPECT_EQ(first.kills, again.kills);
  EXPECT_EQ(first.died, again.died);
  EXPECT_TRUE(first.decided);
  EXPECT_TRUE(first.died || first.kills == 2);
}

}  // namespace
