// The shop's weapons, the purchase and the shop's screens.
#include "shop.h"

#include "console/files.h"
#include "console/game_number.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {

// Prices follow the gold the fights pay: a few kills of the first level band
// buy the first weapon, the best costs what a character wins on the way to
// the middle levels. Checked by the balance simulation.
const std::array<ShopWeapon, 6> kShopWeapons = {{
    {"IRON MACE", 70, 12000},
    {"WAR AXE", 90, 35000},
    {"STEEL LONGSWORD", 110, 80000},
    {"RUNE BLADE", 140, 160000},
    {"DRAGON LANCE", 180, 320000},
    {"STAR BLADE", 230, 640000},
}};

game::Character withWeaponBought(const game::Character& character, const ShopWeapon& weapon) {
  game::Character c = character;
  c.gold = console::gameNumber(static_cast<double>(c.gold) - weapon.price);
  c.weaponName = std::string(weapon.name);
  c.weaponAttack = weapon.attack;
  c.maxAttack = game::maxAttackForClass(c, c.weaponAttack);
  return c;
}

bool canAfford(const game::Character& c, const ShopWeapon& weapon) { return c.gold >= weapon.price; }

const ShopWeapon* bestAffordableWeapon(const game::Character& c) {
  const ShopWeapon* best = nullptr;
  float bestAttack = c.maxAttack;
  for (const ShopWeapon& weapon : kShopWeapons) {
    if (!canAfford(c, weapon)) continue;
    const float attack = game::maxAttackForClass(c, weapon.attack);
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

void drawTable(console::Console& console, const game::Character& c, const std::string& message) {
  screens::drawPage(console, "THE SHOP");
  screens::writeAt(console, 5, kLeft, kYellow, "GOLD: " + number(c.gold));
  screens::writeAt(console, 6, kLeft, kBrightWhite,
                   "YOUR WEAPON: " + screens::printable(c.weaponName) + ", ATTACK " + number(c.weaponAttack) +
                       ", MAX. ATTACK " + number(c.maxAttack));
  screens::writeAt(console, 8, kLeft, kLightGrey, "     WEAPON                ATTACK      PRICE   MAX. ATTACK");
  int row = kFirstWeaponRow;
  for (std::size_t i = 0; i < kShopWeapons.size(); ++i) {
    const ShopWeapon& weapon = kShopWeapons[i];
    const std::string line = "(" + std::to_string(i + 1) + ") " + leftAligned(std::string(weapon.name), 20) +
                             rightAligned(number(weapon.attack), 7) + rightAligned(number(weapon.price), 11) +
                             rightAligned(number(game::maxAttackForClass(c, weapon.attack)), 14);
    screens::writeAt(console, row++, kLeft, canAfford(c, weapon) ? kLightCyan : kLightGrey, line);
  }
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
  const game::Character bought = withWeaponBought(c, weapon);
  screens::drawPage(console, "THE SHOP");
  screens::writeAt(console, 5, kLeft + 16, kYellow, "YOUR WEAPON");
  screens::writeAt(console, 5, kLeft + 40, kYellow, "THE OFFER");
  compareRow(console, 7, "WEAPON", screens::printable(c.weaponName), std::string(weapon.name));
  compareRow(console, 8, "ATTACK", number(c.weaponAttack), number(weapon.attack));
  compareRow(console, 9, "MAX. ATTACK", number(c.maxAttack), number(bought.maxAttack));
  const std::string price = number(weapon.price);
  compareRow(console, 10, "GOLD", number(c.gold),
             canAfford(c, weapon) ? number(bought.gold) + " AFTER PAYING " + price : "THE PRICE IS " + price);
  if (canAfford(c, weapon)) {
    screens::writeAt(console, 13, kLeft, kYellow,
                     "BUY THE " + std::string(weapon.name) + " FOR " + price + " GOLD? (Y/N)");
    screens::writeAt(console, 15, kLeft, kLightGrey, "THE WEAPON IN HAND IS LEFT IN THE SHOP.");
  } else {
    screens::writeAt(console, 13, kLeft, kLightRed,
                     "YOU NEED " + price + " GOLD FOR THE " + std::string(weapon.name) + ".");
    screens::writeAt(console, 15, kLeft, kLightGrey, "ANY KEY: BACK TO THE SHOP.");
  }
}

// The offer of one weapon; returns what the shop says afterwards.
std::string offer(console::Console& console, game::Character& c, const ShopWeapon& weapon,
                  const KeepCharacter& keep) {
  for (;;) {
    drawOffer(console, c, weapon);
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (!canAfford(c, weapon)) return "";
    const char answer = console::upperCase(key);
    if (answer == 'N' || key == console::kEsc) return "";
    if (answer != 'Y') continue;
    const game::Character bought = withWeaponBought(c, weapon);
    try {
      keep(bought);
    } catch (const console::FatalError& error) {
      return "THE PURCHASE COULD NOT BE WRITTEN, NOTHING WAS PAID:\n" + std::string(error.what());
    }
    c = bought;
    return "YOU BOUGHT THE " + std::string(weapon.name) + ". MAX. ATTACK NOW " + number(c.maxAttack) + ".";
  }
}

const ShopWeapon* weaponForKey(char key) {
  if (key < '1' || key > '9') return nullptr;
  const std::size_t index = static_cast<std::size_t>(key - '1');
  return index < kShopWeapons.size() ? &kShopWeapons[index] : nullptr;
}

}  // namespace

std::optional<std::string> visitShop(console::Console& console, game::Character& c, const KeepCharacter& keep) {
  std::string message;
  std::optional<std::string> townMessage;
  for (;;) {
    drawTable(console, c, message);
    const char key = console.readKey();
    if (showsHelpOn(console, key)) continue;
    if (key == console::kEsc || console::upperCase(key) == 'L') return townMessage;
    if (const ShopWeapon* weapon = weaponForKey(key)) {
      message = offer(console, c, *weapon, keep);
      if (message.starts_with("YOU BOUGHT")) townMessage = message;
    }
  }
}

}  // namespace zuvav
