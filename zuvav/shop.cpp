// The shop's weapons, the purchase and the shop's screens.
#include "shop.h"

#include "console/files.h"
#include "console/game_number.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "game/ranks.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {

// The weapons come in tiers, one a rank: each rank opens a weapon that its
// gold has to be saved for, and the best is sold from the last rank but one,
// so that gold buys something worth having up to the end. A few kills of the
// first level band buy the first weapon. Checked by the balance simulation.
const std::array<ShopWeapon, 6> kShopWeapons = {{
    {"IRON MACE", 70, 12000, 1},
    {"WAR AXE", 90, 35000, 1},
    {"STEEL LONGSWORD", 110, 80000, 3},
    {"RUNE BLADE", 140, 200000, 6},
    {"DRAGON LANCE", 180, 450000, 10},
    {"STAR BLADE", 230, 700000, 15},
}};

// Name and attack must both match: a weapon that shares only its name with one of the shop's is
// not taken for it and can still be bought.
bool isHeld(const game::Character& c, const ShopWeapon& weapon) {
  return c.weaponName == weapon.name && c.weaponAttack == weapon.attack;
}

// Gold plays no part here: a weapon too dear for the character is still offered, and canAfford()
// is asked separately.
bool isOffered(const game::Character& c, const ShopWeapon& weapon) {
  return c.level >= weapon.fromLevel && !isHeld(c, weapon);
}

// Works on a copy, so the same function serves the preview in drawOffer() and the purchase in
// offer(). It does not check the gold: a caller that keeps the result must have asked canAfford()
// first. The old weapon is replaced without any gold for it.
game::Character withWeaponBought(const game::Character& character, const ShopWeapon& weapon) {
  game::Character c = character;
  c.gold = console::gameNumber(static_cast<double>(c.gold) - weapon.price);
  c.weaponName = std::string(weapon.name);
  c.weaponAttack = weapon.attack;
  // The maximum attack is derived from the weapon, so it has to be computed again whenever the
  // weapon changes.
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
  return c;
}

bool canAfford(const game::Character& c, const ShopWeapon& weapon) { return c.gold >= weapon.price; }

const ShopWeapon* bestAffordableWeapon(const game::Character& c) {
  const ShopWeapon* best = nullptr;
  // Starting from the present maximum means that only a real improvement is chosen; when there is
  // none the result is null. The pointer returned leads into kShopWeapons and stays valid.
  float bestAttack = c.maxAttack;
  for (const ShopWeapon& weapon : kShopWeapons) {
    // With 40000 gold at level 3 the mace and the axe pass, unless held; the longsword is open at
    // that level but costs 80000.
    if (!isOffered(c, weapon) || !canAfford(c, weapon)) continue;
    const float attack = game::maxAttackForClass(c, weapon.attack);
    // On a tie the earlier weapon stays, which is the cheaper one as the table rises in price.
    if (attack > bestAttack) {
      best = &weapon;
      bestAttack = attack;
    }
  }
  return best;
}

namespace {

using console::color::kBrightWhite;
using console::color::kLightCyan;
using console::color::kLightGrey;
using console::color::kLightRed;
using console::color::kYellow;

constexpr int kLeft = screens::kTextColumn;
constexpr int kFirstWeaponRow = 9;
constexpr int kMessageRow = 18;

std::string number(float x) { return console::fileForm(x); }

using screens::leftAligned;
using screens::rightAligned;

// What the shop says of a weapon beside its figures: held, not yet sold, or
// weaker than the weapon in hand.
std::string noteOn(const game::Character& c, const ShopWeapon& weapon) {
  // Asked first, so that a weapon in hand is never marked with a level, even when the character is
  // below the one it is sold from.
  if (isHeld(c, weapon)) return "IN HAND";
  if (c.level < weapon.fromLevel) return "FROM LEVEL " + number(weapon.fromLevel);
  if (lowersMaxAttack(c, weapon)) return "LOWER ATTACK";
  return "";
}

int colorOf(const game::Character& c, const ShopWeapon& weapon) {
  if (isHeld(c, weapon)) return kBrightWhite;
  // Light cyan means it can be bought now. A grey row may still open an offer, when only the gold
  // is lacking.
  return isOffered(c, weapon) && canAfford(c, weapon) ? kLightCyan : kLightGrey;
}

void drawTable(console::Console& console, const game::Character& c, const std::string& message) {
  screens::drawPage(console, "THE SHOP");
  screens::writeAt(console, 5, kLeft, kYellow, "GOLD: " + number(c.gold));
  screens::writeAt(console, 6, kLeft, kBrightWhite,
                   "YOUR WEAPON: " + screens::printable(c.weaponName) + ", ATTACK " + number(c.weaponAttack) +
                       ", MAX. ATTACK " + number(c.maxAttack));
  screens::writeAt(console, 8, kLeft, kLightGrey, "     WEAPON               ATTACK     PRICE   MAX. ATTACK");
  int row = kFirstWeaponRow;
  for (std::size_t i = 0; i < kShopWeapons.size(); ++i) {
    const ShopWeapon& weapon = kShopWeapons[i];
    // The fields take 4 + 20 + 7 + 10 + 14 = 55 columns as long as each figure fits its own, which
    // leaves 14 of the 69 text columns for a blank and the note. The number shown is the index
    // plus 1, which weaponForKey() turns back.
    std::string line = "(" + std::to_string(i + 1) + ") " + leftAligned(std::string(weapon.name), 20) +
                       rightAligned(number(weapon.attack), 7) + rightAligned(number(weapon.price), 10) +
                       rightAligned(number(game::maxAttackForClass(c, weapon.attack)), 14);
    const std::string note = noteOn(c, weapon);
    if (!note.empty()) line += " " + note;
    screens::writeAt(console, row++, kLeft, colorOf(c, weapon), line);
  }
  // Two rows, 18 and 19, so the message stays clear of the six weapons on rows 9 to 14 and the key
  // help from row 21.
  screens::showMessage(console, kMessageRow, 2, kLightRed, message);
  screens::writeAt(console, 21, kLeft, kLightGrey,
                   "1 TO " + std::to_string(kShopWeapons.size()) + ": SEE AN OFFER.  L OR ESC: BACK TO THE TOWN.");
  screens::writeAt(console, 22, kLeft, kLightGrey, "?: HOW TO PLAY.");
}

// One row of the comparison: the label, the weapon in hand, the offer.
void compareRow(console::Console& console, int row, std::string_view label, const std::string& now,
                const std::string& offered) {
  screens::writeAt(console, row, kLeft, kLightRed, label);
  screens::writeAt(console, row, kLeft + 16, kBrightWhite, now);
  screens::writeAt(console, row, kLeft + 40, console::color::kLightGreen, offered);
}

void drawOffer(console::Console& console, const game::Character& c, const ShopWeapon& weapon) {
  // Only a preview: c stays as it is until offer() has its answer.
  const game::Character bought = withWeaponBought(c, weapon);
  const std::string name(weapon.name);
  screens::drawPage(console, "THE SHOP");
  screens::writeAt(console, 5, kLeft + 16, kYellow, "YOUR WEAPON");
  screens::writeAt(console, 5, kLeft + 40, kYellow, "THE OFFER");
  compareRow(console, 7, "WEAPON", screens::printable(c.weaponName), name);
  compareRow(console, 8, "ATTACK", number(c.weaponAttack), number(weapon.attack));
  compareRow(console, 9, "MAX. ATTACK", number(c.maxAttack), number(bought.maxAttack));
  const std::string price = number(weapon.price);
  compareRow(console, 10, "GOLD", number(c.gold),
             canAfford(c, weapon) ? number(bought.gold) + " AFTER PAYING " + price : "THE PRICE IS " + price);
  // Without the gold there is no question to answer; offer() then takes a key other than help as
  // the way back.
  if (!canAfford(c, weapon)) {
    screens::writeAt(console, 13, kLeft, kLightRed, "YOU NEED " + price + " GOLD FOR THE " + name + ".");
    screens::writeAt(console, 15, kLeft, kLightGrey, "ANY KEY: BACK TO THE SHOP.");
    return;
  }
  if (lowersMaxAttack(c, weapon)) {
    screens::writeAt(console, 12, kLeft, kLightRed,
                     "THE " + name + " LOWERS YOUR MAX. ATTACK FROM " + number(c.maxAttack) + " TO " +
                         number(bought.maxAttack) + ".");
    screens::writeAt(console, 13, kLeft, kYellow, "BUY IT ALL THE SAME, FOR " + price + " GOLD? (Y/N)");
  } else {
    screens::writeAt(console, 13, kLeft, kYellow, "BUY THE " + name + " FOR " + price + " GOLD? (Y/N)");
  }
  screens::writeAt(console, 15, kLeft, kLightGrey, "THE WEAPON IN HAND IS LEFT IN THE SHOP.");
}

// The offer of one weapon; returns what the shop says afterwards.
std::string offer(console::Console& console, game::Character& c, const ShopWeapon& weapon,
                  const KeepCharacter& keep) {
  for (;;) {
    drawOffer(console, c, weapon);
    const char key = console.readKey();
    // Help comes before every other meaning of the key, and the loop then draws the offer again
    // over it.
    if (showsHelpOn(console, key)) continue;
    // Must come before the answer is looked at, so that Y cannot buy what the gold does not cover.
    if (!canAfford(c, weapon)) return "";
    const char answer = console::upperCase(key);
    if (answer == 'N' || key == console::kEsc) return "";
    // Other keys neither buy nor refuse: the offer is drawn again and waits for another key.
    if (answer != 'Y') continue;
    const game::Character bought = withWeaponBought(c, weapon);
    try {
      // The new character is handed to keep() before c changes. If that throws, c still has its
      // old weapon and all its gold, as the message says.
      keep(bought);
    } catch (const console::FatalError& error) {
      // The line feed puts the reason on the second of the two message rows.
      return "THE PURCHASE COULD NOT BE WRITTEN, NOTHING WAS PAID:\n" + std::string(error.what());
    }
    c = bought;
    return "YOU BOUGHT THE " + std::string(weapon.name) + ". MAX. ATTACK NOW " + number(c.maxAttack) + ".";
  }
}

// A weapon the shop does not offer: held, or not yet sold at the level.
std::string notOffered(const game::Character& c, const ShopWeapon& weapon) {
  const std::string name(weapon.name);
  // Called only when isOffered() is false, so a weapon that is not in hand must be one whose level
  // is not reached yet.
  if (isHeld(c, weapon)) return "THE " + name + " IS THE WEAPON IN YOUR HAND.";
  return "THE " + name + " IS SOLD FROM LEVEL " + number(weapon.fromLevel) + " (" +
         std::string(game::rankOf(weapon.fromLevel).name) + ").";
}

const ShopWeapon* weaponForKey(char key) {
  if (key < '1' || key > '9') return nullptr;
  // Key '1' is index 0. With six weapons '6' is the last to find one; '7' gives index 6 and so
  // null.
  const std::size_t index = static_cast<std::size_t>(key - '1');
  return index < kShopWeapons.size() ? &kShopWeapons[index] : nullptr;
}

}  // namespace

bool lowersMaxAttack(const game::Character& c, const ShopWeapon& weapon) {
  // An equal maximum does not count as lower, so it brings neither the note in the table nor the
  // warning in the offer.
  return game::maxAttackForClass(c, weapon.attack) < c.maxAttack;
}

// Two messages are kept: one for the table, replaced after each weapon key, and one for the town,
// which holds the last purchase and stays empty when nothing was bought.
std::optional<std::string> visitShop(console::Console& console, game::Character& c, const KeepCharacter& keep) {
  std::string message;
  std::optional<std::string> townMessage;
  for (;;) {
    drawTable(console, c, message);
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (key == console::kEsc || console::upperCase(key) == 'L') return townMessage;
    if (const ShopWeapon* weapon = weaponForKey(key)) {
      // Stops held and not yet sold weapons here, so offer() only has the gold left to check.
      if (!isOffered(c, *weapon)) {
        message = notOffered(c, *weapon);
        continue;
      }
      message = offer(console, c, *weapon, keep);
      // Tells a purchase from a refusal or a failed write by the opening words of offer()'s text,
      // so the two must change together. A later refusal leaves the earlier purchase in place for
      // the town.
      if (message.starts_with("YOU BOUGHT")) townMessage = message;
    }
  }
}

}  // namespace zuvav
