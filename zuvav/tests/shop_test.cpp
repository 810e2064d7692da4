// The shop: the purchase rule, the screens with the old weapon beside the
// offer, and the files: gold is taken only once the purchase is written.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/console.h"
#include "console/headless.h"
#include "framed_row.h"
#include "game/handoff_files.h"
#include "launcher_fixture.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "zuvav/shop.h"

namespace {

using zuvav_testing::combatEnding;
using zuvav_testing::framed;
using zuvav_testing::LauncherFixture;

// findClass is dereferenced without a check, so code must name a class in the table. A class
// outside it has to be set on the finished character, as the first test does with "7".
game::Character ofClass(std::string_view code, float gold) {
  game::Character c = zuvav::newCharacter("ARWEN", *game::findClass(code));
  c.gold = gold;
  return c;
}

TEST(ShopRule, TheMaximumAttackIsWorkedOutAgainByTheClasssFormula) {
  struct Case {
    std::string_view code;
    float level;
    float maxAttack;  // with the IRON MACE, attack 70
  };
  const Case cases[] = {
      {"1", 1, 3150},   // 45 × 40 × 70 × 1 / 40
      {"2", 2, 5600},   // 35 × 40 × 70 × 2 / 35
      {"3", 1, 3150},   // 35 × 45 × 70 × 1 / 35
      {"4", 3, 9450},   // 35 × 45 × 70 × 3 / 35
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    game::Character before = ofClass(c.code, 25000);
    // The level is raised after newCharacter has filled in the maximum attack, so before.maxAttack
    // does not follow it. The purchase must work from the level itself: class 2 at level 2 gives
    // 35 × 40 × 70 × 2 / 35 = 5600.
    before.level = c.level;
    const game::Character after = zuvav::withWeaponBought(before, zuvav::kShopWeapons[0]);
    EXPECT_EQ(after.weaponName, "IRON MACE");
    EXPECT_EQ(after.weaponAttack, 70);
    EXPECT_EQ(after.maxAttack, c.maxAttack);
    EXPECT_EQ(after.gold, 13000);
    // The four fields a purchase may change are put back to their old values, so that comparing
    // the whole character catches a change in a field not named here.
    game::Character rest = after;
    rest.weaponName = before.weaponName;
    rest.weaponAttack = before.weaponAttack;
    rest.maxAttack = before.maxAttack;
    rest.gold = before.gold;
    EXPECT_EQ(rest, before) << "nothing else changes";
  }
  game::Character unknown = ofClass("1", 25000);
  unknown.classCode = "7";
  EXPECT_EQ(zuvav::withWeaponBought(unknown, zuvav::kShopWeapons[0]).maxAttack, unknown.maxAttack)
      << "a class outside the table keeps its maximum attack, as with a weapon found";
}

// The cases set gold against level. At level 1 even 999999 gold stops at the WAR AXE, because the
// STEEL LONGSWORD is sold from level 3; at level 10, 300000 gold gets no further than the RUNE
// BLADE.
TEST(ShopRule, TheBestAffordableWeaponIsTheOneOfferedThatRaisesTheAttackMost) {
  struct Case {
    const char* what;
    float level;
    float gold;
    std::string_view held;  // the shop's weapon in hand, if any
    const char* best;       // nullptr: none
  };
  const Case cases[] = {
      {"too poor for any", 1, 11999, "", nullptr},
      {"exactly the first price, but held", 1, 12000, "IRON MACE", nullptr},
      {"exactly the first price", 1, 12000, "", "IRON MACE"},
      {"rich at level 1: only the first tier", 1, 999999, "", "WAR AXE"},
      {"rich at level 5", 5, 999999, "", "STEEL LONGSWORD"},
      {"rich at level 6", 6, 999999, "", "RUNE BLADE"},
      {"rich at the best weapon's level", 15, 999999, "", "STAR BLADE"},
      {"the best held is not sold again", 20, 999999, "STAR BLADE", nullptr},
      {"enough for a lower tier only", 10, 300000, "", "RUNE BLADE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::Character character = ofClass("1", c.gold);
    character.level = c.level;
    for (const zuvav::ShopWeapon& weapon : zuvav::kShopWeapons) {
      // An empty held matches no name and leaves the BROADSWORD in hand. The purchase is made
      // after the level is set, so that the maximum attack to beat is the one for that level.
      if (weapon.name == c.held) character = zuvav::withWeaponBought(character, weapon);
    }
    // The purchase above took its price, so the gold is set again. Otherwise the case with the
    // IRON MACE held would go on with 12000 - 12000 = 0 gold and find nothing for want of money,
    // not because the mace is in hand.
    character.gold = c.gold;
    const zuvav::ShopWeapon* best = zuvav::bestAffordableWeapon(character);
    if (c.best == nullptr) {
      EXPECT_EQ(best, nullptr);
    } else {
      // The name is read through the pointer next, so a null result has to end the test here.
      ASSERT_NE(best, nullptr);
      EXPECT_EQ(best->name, c.best);
    }
  }
  game::Character armed = ofClass("1", 999999);
  armed.level = 20;
  armed.weaponAttack = 300;
  // Only the maximum attack is taken from this made-up purchase; the name and the gold of armed
  // stay as they were. The formula gives 45 × 40 × 300 × 20 / 40 = 270000.
  armed.maxAttack = zuvav::withWeaponBought(armed, {"BIG", 300, 0, 1}).maxAttack;
  EXPECT_EQ(zuvav::bestAffordableWeapon(armed), nullptr) << "nothing beats a better weapon in hand";
}

// For class 1 at level 1 the formula comes down to 45 × attack: BROADSWORD 2025, IRON MACE 3150,
// SWORD OF DEATH 3600, WAR AXE 4050. So the mace is a gain over the first and a loss against the
// sword, while the axe beats both.
TEST(ShopRule, HeldIsTheSameNameAndAttackAndLowerIsBelowTheMaximumAttackNow) {
  game::Character c = ofClass("1", 0);  // BROADSWORD, attack 45
  const zuvav::ShopWeapon& mace = zuvav::kShopWeapons[0];
  EXPECT_FALSE(zuvav::isHeld(c, mace));
  EXPECT_FALSE(zuvav::lowersMaxAttack(c, mace));
  c.weaponName = std::string(mace.name);
  EXPECT_FALSE(zuvav::isHeld(c, mace)) << "a found weapon of the same name but another attack is not the shop's";
  c.weaponAttack = mace.attack;
  EXPECT_TRUE(zuvav::isHeld(c, mace));
  EXPECT_FALSE(zuvav::isOffered(c, mace));
  c.weaponName = "SWORD OF DEATH";
  c.weaponAttack = 80;
  // maxAttack does not follow weaponAttack by itself: a weapon put in hand by assignment needs its
  // maximum attack worked out as well, here 3600.
  c.maxAttack = game::maxAttackForClass(c, 80);
  EXPECT_TRUE(zuvav::lowersMaxAttack(c, mace));
  EXPECT_FALSE(zuvav::lowersMaxAttack(c, zuvav::kShopWeapons[1]));
}

// Each tier is compared with the one before it. Attack and price must rise strictly, but the level
// may repeat: the IRON MACE and the WAR AXE are both sold to a character of level 1.
TEST(ShopTable, RisesInAttackAndPriceTierByTierAndFitsThePanel) {
  for (std::size_t i = 0; i < zuvav::kShopWeapons.size(); ++i) {
    EXPECT_LE(zuvav::kShopWeapons[i].name.size(), 19u);
    EXPECT_LE(zuvav::kShopWeapons[i].price, game::kRewardCap) << "the gold can pay for it";
    // The first tier has none before it, and i is unsigned: at 0, i - 1 would wrap round to an
    // index far past the table.
    if (i > 0) {
      EXPECT_GT(zuvav::kShopWeapons[i].attack, zuvav::kShopWeapons[i - 1].attack);
      EXPECT_GT(zuvav::kShopWeapons[i].price, zuvav::kShopWeapons[i - 1].price);
      EXPECT_GE(zuvav::kShopWeapons[i].fromLevel, zuvav::kShopWeapons[i - 1].fromLevel);
    }
  }
}

// The shop on the screen model, with a write that can fail.
struct ShopFixture {
  // Queues the keys and runs the shop on this fixture's character until it returns. The writer
  // throws before it records anything, so written holds only the purchases that went through, in
  // their order.
  std::optional<std::string> visit(std::string_view pressed) {
    keys.pushKeys(pressed);
    return zuvav::visitShop(console, character, [this](const game::Character& c) {
      if (fault != 0) throw console::FatalError(console::errorReason(fault), "CHARACTR.BAK");
      written.push_back(c);
    });
  }
  // Must stay above console: members are built in the order they are declared, and console is
  // built from keys.
  console::Headless keys;
  console::Console console{keys};
  // Enough for the IRON MACE at 12000 but not for the WAR AXE at 35000; the tests of both outcomes
  // rest on this sum.
  game::Character character = ofClass("1", 30000);
  std::vector<game::Character> written;
  // An errno value that makes each write fail; 0 lets the writes succeed.
  int fault = 0;
};

TEST(ShopScreen, ShowsTheTableAndTheOfferBesideTheWeaponInHand) {
  ShopFixture s;
  std::vector<std::string> offer;
  // The hook runs at each wait for a key, and the number of keys read tells which screen is up: at
  // 0 the table, at 1 the offer that the key 1 has opened.
  s.keys.onKeyWait([&](const console::Screen& screen) {
    if (s.keys.keysRead() == 0) {
      EXPECT_EQ(testing_support::trimmedRow(screen, 5), framed("  GOLD: 30000")) << testing_support::dump(screen);
      EXPECT_EQ(testing_support::trimmedRow(screen, 6), framed("  YOUR WEAPON: BROADSWORD, ATTACK 45, MAX. ATTACK 2025"));
      EXPECT_EQ(testing_support::trimmedRow(screen, 8),
                framed("       WEAPON               ATTACK     PRICE   MAX. ATTACK"));
      EXPECT_EQ(testing_support::trimmedRow(screen, 9),
                framed("  (1) IRON MACE                70     12000          3150"));
      EXPECT_EQ(testing_support::trimmedRow(screen, 11),
                framed("  (3) STEEL LONGSWORD         110     80000          4950 FROM LEVEL 3"));
    }
    if (s.keys.keysRead() == 1) {
      // Rows 5 to 13 become indexes 0 to 8, so offer[5] is row 10. The size of 9 checked below
      // also proves that this wait came exactly once.
      for (int r = 5; r <= 13; ++r) offer.push_back(testing_support::trimmedRow(screen, r));
    }
  });
  s.visit("1nL");
  ASSERT_EQ(offer.size(), 9u);
  EXPECT_EQ(offer[0], framed("                  YOUR WEAPON             THE OFFER"));
  EXPECT_EQ(offer[2], framed("  WEAPON          BROADSWORD              IRON MACE"));
  EXPECT_EQ(offer[3], framed("  ATTACK          45                      70"));
  EXPECT_EQ(offer[4], framed("  MAX. ATTACK     2025                    3150"));
  // 30000 - 12000 = 18000 is what would be left; at this point nothing has been paid yet.
  EXPECT_EQ(offer[5], framed("  GOLD            30000                   18000 AFTER PAYING 12000"));
  EXPECT_EQ(offer[8], framed("  BUY THE IRON MACE FOR 12000 GOLD? (Y/N)"));
  EXPECT_TRUE(s.written.empty()) << "n buys nothing";
  EXPECT_EQ(s.character.gold, 30000);
}

TEST(ShopScreen, KeysOfThePurchase) {
  struct Case {
    const char* what;
    std::string keys;
    float gold;         // afterwards
    std::size_t writes;
  };
  // The literal of the last case is split because a hex escape takes in every hex digit after it:
  // written together, Esc and the 1 would be read as one escape.
  const Case cases[] = {
      {"y buys", "1yL", 18000, 1},
      {"Y buys", "1YL", 18000, 1},
      {"Esc on the offer buys nothing", "1\x1bL", 30000, 0},
      {"other keys wait for Y or N", "1x\rnL", 30000, 0},
      {"a weapon too dear is not sold", "2yL", 30000, 0},
      {"a digit past the table is nothing", "9L", 30000, 0},
      {"Esc leaves the shop", "\x1b", 30000, 0},
      {"? shows the help and the shop comes back", "?\x1b" "1yL", 18000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopFixture s;
    s.visit(c.keys);
    EXPECT_EQ(s.character.gold, c.gold);
    EXPECT_EQ(s.written.size(), c.writes);
    // The character written last must be the one in hand afterwards, or file and game would part.
    // The guard is needed because back() may not be called on an empty vector.
    if (c.writes > 0) {
      EXPECT_EQ(s.written.back(), s.character);
    }
    // A key left over would mean that the shop closed before the last key was pressed.
    EXPECT_EQ(s.keys.keysLeft(), 0u);
  }
}

TEST(ShopScreen, AWeaponTooDearIsShownWithItsPriceAndNotSold) {
  ShopFixture s;
  std::vector<std::string> offer;
  s.keys.onKeyWait([&](const console::Screen& screen) {
    // Row 10 is the gold line, which names the price instead of the sum left after paying; row 13
    // says what is needed, where an affordable weapon has its question.
    if (s.keys.keysRead() == 1) offer = {testing_support::trimmedRow(screen, 10), testing_support::trimmedRow(screen, 13)};
  });
  s.visit("2yL");
  ASSERT_EQ(offer.size(), 2u);
  EXPECT_EQ(offer[0], framed("  GOLD            30000                   THE PRICE IS 35000"));
  EXPECT_EQ(offer[1], framed("  YOU NEED 35000 GOLD FOR THE WAR AXE."));
  EXPECT_EQ(s.character.gold, 30000);
  EXPECT_TRUE(s.written.empty());
}

TEST(ShopScreen, TheWeaponInHandAndTheWeaponsOfLaterLevelsAreShownButNotOffered) {
  ShopFixture s;
  s.character = zuvav::withWeaponBought(ofClass("1", 500000), zuvav::kShopWeapons[1]);  // the war axe
  // The purchase took 35000 for the axe; the sum is made round again for the comparison at the
  // end.
  s.character.gold = 500000;
  std::vector<std::string> seen;
  s.keys.onKeyWait([&](const console::Screen& screen) {
    // Row 10 of the table is the war axe's line. Row 18 holds the message that refuses a weapon
    // and is blank until a key has been refused.
    seen.push_back(testing_support::trimmedRow(screen, 10) + "|" + testing_support::trimmedRow(screen, 18));
  });
  s.visit("25L");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], framed("  (2) WAR AXE                  90     35000          4050 IN HAND") + "|" + framed(""));
  EXPECT_EQ(seen[1].substr(seen[1].find('|') + 1), framed("  THE WAR AXE IS THE WEAPON IN YOUR HAND."));
  EXPECT_EQ(seen[2].substr(seen[2].find('|') + 1), framed("  THE DRAGON LANCE IS SOLD FROM LEVEL 10 (CHAMPION)."));
  EXPECT_TRUE(s.written.empty()) << "neither is sold";
  EXPECT_EQ(s.character.gold, 500000);
}

TEST(ShopScreen, AnOfferThatLowersTheMaximumAttackSaysSoBeforeItAsks) {
  ShopFixture s;
  s.character.weaponName = "SWORD OF DEATH";
  s.character.weaponAttack = 80;
  s.character.maxAttack = game::maxAttackForClass(s.character, 80);  // 3600
  std::vector<std::string> table;
  std::vector<std::string> offer;
  // The loss is told twice: as a mark on the weapon's row in the table, and in row 12 of the
  // offer, right above the question.
  s.keys.onKeyWait([&](const console::Screen& screen) {
    if (s.keys.keysRead() == 0) table = {testing_support::trimmedRow(screen, 9)};
    if (s.keys.keysRead() == 1) offer = {testing_support::trimmedRow(screen, 12), testing_support::trimmedRow(screen, 13)};
  });
  s.visit("1yL");
  EXPECT_EQ(table[0], framed("  (1) IRON MACE                70     12000          3150 LOWER ATTACK"));
  ASSERT_EQ(offer.size(), 2u);
  EXPECT_EQ(offer[0], framed("  THE IRON MACE LOWERS YOUR MAX. ATTACK FROM 3600 TO 3150."));
  EXPECT_EQ(offer[1], framed("  BUY IT ALL THE SAME, FOR 12000 GOLD? (Y/N)"));
  EXPECT_EQ(s.character.weaponName, "IRON MACE") << "Y buys it all the same";
  EXPECT_EQ(s.character.maxAttack, 3150);
}

TEST(ShopScreen, AFailedWriteTakesNoGoldAndSaysWhy) {
  ShopFixture s;
  s.fault = EIO;
  // The whole character is kept for comparison, since a failed write must leave the weapon and the
  // maximum attack alone as well as the gold.
  const game::Character before = s.character;
  std::string said;
  s.keys.onKeyWait([&](const console::Screen& screen) {
    // Two keys read, 1 and y: the write has just failed, and L has not been taken yet.
    if (s.keys.keysRead() == 2) said = testing_support::dump(screen);
  });
  EXPECT_EQ(s.visit("1yL"), std::nullopt);
  EXPECT_EQ(s.character, before);
  EXPECT_NE(said.find("THE PURCHASE COULD NOT BE WRITTEN, NOTHING WAS PAID:"), std::string::npos) << said;
  EXPECT_NE(said.find("Device I/O error: CHARACTR.BAK"), std::string::npos) << said;
}

// Through the launcher: the purchase reaches CHARACTR.BAK and the next fight.
TEST(Shop, APurchaseInTheTownIsWrittenAndCarriedIntoTheNextFight) {
  LauncherFixture f;
  f.placeCharacter(ofClass("1", 0));
  // Each fight uses one entry. The first ends in the town with 50000 gold, which a character
  // placed with none can only have from that fight; the second ends the run.
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) { c.gold = 50000; }), combatEnding("QUIT")};
  game::Character inFile;
  f.screen.onKeyWait([&](const console::Screen&) {
    // Enter, S, 2, y and the first L make five keys, so the file is read before the last L leads
    // from the town into the second fight.
    if (f.screen.keysRead() == 5) inFile = f.characterIn();  // after Y, back at the shop's table
  });
  // Continue, the shop, the war axe, yes, back to the town, leave.
  EXPECT_EQ(f.run("\rS2yLL", zuvav::stages::Start{}), 0);
  EXPECT_EQ(inFile.weaponName, "WAR AXE");
  EXPECT_EQ(inFile.gold, 15000);
  EXPECT_EQ(inFile.maxAttack, 4050);  // 45 × 40 × 90 / 40
  ASSERT_EQ(f.runner.calls.size(), 2u) << "two fights, no title from the start stage";
  game::Character handed;
  game::HandOff h;
  // calls[1] holds the files as the second fight was given them. Read back as a character, they
  // must equal what the folder held after the purchase.
  game::readCharacterFile(f.runner.calls[1].files.at("CHARACTR.BAK"), handed, h);
  EXPECT_EQ(handed, inFile);
}

TEST(Shop, AFailedWriteOnTheRealFilesKeepsTheOldCharacterWhole) {
  LauncherFixture f;
  f.placeCharacter(ofClass("1", 0));
  f.runner.combatRuns = {combatEnding("TOWN", [](game::Character& c) { c.gold = 50000; })};
  bool inTown = false;
  // Only the character file fails, and only once inTown is set. That happens at the first key wait
  // after the fight, so the character who comes out of it with 50000 gold is still written.
  f.files.setWriteFault([&](std::string_view name) { return inTown && name == game::kCharacterFile ? ENOSPC : 0; });
  std::string said;
  f.screen.onKeyWait([&](const console::Screen&) {
    inTown = f.runner.combatCalls() == 1;
    // Enter, S, 2 and y have been read: the error is on the screen and the shop has not been left.
    if (f.screen.keysRead() == 4) said = f.dump();
  });
  EXPECT_EQ(f.run("\rS2yLq", zuvav::stages::Start{}), 0);
  EXPECT_NE(said.find("Disk full: CHARACTR.BAK"), std::string::npos) << said;
  const game::Character kept = f.characterIn();
  EXPECT_EQ(kept.gold, 50000) << "the file holds the character before the purchase";
  EXPECT_EQ(kept.weaponName, "BROADSWORD");
}

}  // namespace
