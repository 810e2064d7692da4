// Training: a level for experience and gold, strength for gold, and what
// each adds to the character.
#include <gtest/gtest.h>

#include "game/classes.h"
#include "game/ranks.h"
#include "zuvav/character_creation.h"
#include "zuvav/training.h"

namespace {

// Checks the training rules by themselves, without a console or a file. A test makes a level 1
// character from a class code, sets experience, gold or level right at a limit, and compares what
// the rule answers or changes. Training a level changes the character it is given, so tests that
// need the old values copy it first; training strength returns a changed copy.
game::Character ofClass(std::string_view code) { return zuvav::newCharacter("ARWEN", *game::findClass(code)); }

TEST(TrainingRule, NeedsSixHundredTimesTheLevelSquared) {
  const std::pair<float, float> cases[] = {{1, 600}, {2, 2400}, {3, 5400}, {10, 60000}, {31, 576600}};
  for (const auto& [level, needed] : cases) {
    EXPECT_EQ(zuvav::experienceToTrain(level), needed) << level;
    game::Character c = ofClass("1");
    c.level = level;
    // The exact price is in hand, so that the experience alone decides: at level 2, 2399 is
    // refused and 2400 is enough.
    c.gold = zuvav::trainingPrice(level);
    c.experience = needed - 1;
    EXPECT_FALSE(zuvav::canTrain(c)) << level;
    c.experience = needed;
    EXPECT_TRUE(zuvav::canTrain(c)) << level;
  }
}

TEST(TrainingRule, NeedsTheGoldAsWellAndTheGoldCanAlwaysPayForIt) {
  game::Character c = ofClass("2");
  c.experience = zuvav::experienceToTrain(1);
  // One gold short: the two questions must then differ, which the town uses to tell the player
  // what is lacking.
  c.gold = zuvav::trainingPrice(1) - 1;
  EXPECT_TRUE(zuvav::hasExperienceToTrain(c));
  EXPECT_FALSE(zuvav::canTrain(c));
  c.gold += 1;
  EXPECT_TRUE(zuvav::canTrain(c));
  // Every training costs more than the one before, up to the gold a character can hold.
  for (float level = 1; level < game::lastRank().fromLevel; ++level) {
    EXPECT_GT(zuvav::trainingPrice(level + 1), zuvav::trainingPrice(level)) << level;
  }
  // Takes in levels well beyond the last rank, where a price that kept growing could no longer be
  // paid.
  for (const float level : {1.0f, 19.0f, 20.0f, 21.0f, 35.0f, 1e6f}) {
    EXPECT_LE(zuvav::trainingPrice(level), game::kRewardCap) << level;
  }
  EXPECT_EQ(zuvav::trainingPrice(20), game::kRewardCap) << "past the last rank, all a character can hold";
}

TEST(TrainingRule, PaysTheGoldAndRaisesTheLevelThePointsAndTheMaximumAttackOfEachClass) {
  struct Expected {
    std::string_view code;
    float maxHp, hp, maxSp, sp, maxAttack;  // at level 2, from 100 HP and -500 SP
  };
  // Hit points rise with their maximum by the same amount, 100 + 9000 = 9100, and are not filled
  // up. Spell points do likewise even from below zero, -500 + 400 = -100; classes without them
  // stay at -500.
  const Expected expected[] = {
      {"1", 21000, 9100, 0, -500, 4050},      // 45 × 40 × 45 × 2 / 40
      {"2", 20500, 9100, 4400, -100, 3200},   // 35 × 40 × 40 × 2 / 35
      {"3", 20000, 9100, 84400, -100, 3150},  // 35 × 45 × 35 × 2 / 35
      {"4", 21000, 9100, 0, -500, 3600},      // 35 × 45 × 40 × 2 / 35
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    game::Character c = ofClass(e.code);
    c.hp = 100;
    c.sp = -500;  // after a DEATH spell
    c.experience = 600;
    // The 7 gold on top must be left over, which shows that exactly the price is taken.
    c.gold = zuvav::trainingPrice(1) + 7;
    zuvav::train(c);
    EXPECT_EQ(c.level, 2);
    EXPECT_EQ(c.maxHp, e.maxHp);
    EXPECT_EQ(c.hp, e.hp);
    EXPECT_EQ(c.maxSp, e.maxSp);
    EXPECT_EQ(c.sp, e.sp);
    EXPECT_EQ(c.maxAttack, e.maxAttack);
    EXPECT_EQ(c.experience, 600) << "experience is not spent";
    EXPECT_EQ(c.gold, 7) << "the gold is";
  }
}

TEST(TrainingRule, EachLevelAddsTheClasssGainsTimesTheLevelItTrainsFrom) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    SCOPED_TRACE(characterClass.name);
    game::Character c = zuvav::newCharacter("ARWEN", characterClass);
    // Only the level is set, the maximums stay those of a new character; the test therefore
    // compares differences. Training from 5 to 6 must add 5 times the gain, not 6.
    c.level = 5;
    c.experience = zuvav::experienceToTrain(5);
    c.gold = zuvav::trainingPrice(5);
    const game::Character before = c;
    zuvav::train(c);
    EXPECT_EQ(c.maxHp - before.maxHp, 5 * characterClass.perLevel.hp);
    EXPECT_EQ(c.maxSp - before.maxSp, 5 * characterClass.perLevel.sp);
  }
}

TEST(TrainingRule, WorksTheMaximumAttackOutWithTheWeaponInHand) {
  game::Character c = ofClass("1");  // strength 45, agility 40
  c.weaponName = "SWORD OF DEATH";
  c.weaponAttack = 62;
  c.level = 2;
  c.experience = 4000;
  c.gold = zuvav::trainingPrice(2);
  zuvav::train(c);
  // The factor 3 is the level reached, not the level 2 it trained from, and 62 is the weapon's
  // attack.
  EXPECT_EQ(c.maxAttack, 45 * 40 * 62 * 3 / 40);  // 8370, exact
}

TEST(TrainingRule, AClassOutsideTheTableGainsOnlyTheLevel) {
  game::Character c = ofClass("1");
  // No class has this code, so there are no gains and no attributes to work the attack out from:
  // both maximums keep their old values while the level still rises.
  c.classCode = "7";
  c.experience = 1000;
  c.gold = zuvav::trainingPrice(1);
  const game::Character before = c;
  zuvav::train(c);
  EXPECT_EQ(c.level, 2);
  EXPECT_EQ(c.maxHp, before.maxHp);
  EXPECT_EQ(c.maxAttack, before.maxAttack);
}

TEST(StrengthTraining, CostsMoreWithTheLevelAndEveryPointBoughtAndStrikesHarderAtOnce) {
  game::Character c = ofClass("4");  // strength 35, luck 45, rapier 40
  c.gold = 1000000;
  const float first = zuvav::strengthPrice(c);
  EXPECT_GT(first, 0);
  // Same strength, so the level is the one thing that differs in the price.
  game::Character higher = c;
  higher.level = 4;
  EXPECT_EQ(zuvav::strengthPrice(higher), 4 * first) << "the price follows the level";

  const game::Character stronger = zuvav::withStrengthTrained(c);
  EXPECT_EQ(stronger.strength, 36);
  EXPECT_EQ(stronger.gold, c.gold - first);
  // 64800 / 35 is 1851.4.
  EXPECT_EQ(stronger.maxAttack, 36 * 45 * 40 / 35);  // 1851, floored
  EXPECT_EQ(zuvav::strengthPrice(stronger), 2 * first) << "the second point costs twice the first";
  // The copy can be trained again, with the second point counted on top of the first.
  EXPECT_EQ(zuvav::withStrengthTrained(stronger).strength, 37);

  game::Character poor = c;
  poor.gold = first - 1;
  EXPECT_FALSE(zuvav::canTrainStrength(poor));
  poor.gold = first;
  EXPECT_TRUE(zuvav::canTrainStrength(poor));

  // A character weaker than its class began (from an old file) pays the first price.
  game::Character weak = c;
  // 10 is below the class's starting 35; the shortfall must not count as a negative number of
  // points bought and lower the price.
  weak.strength = 10;
  EXPECT_EQ(zuvav::strengthPrice(weak), first);
}

}  // namespace
