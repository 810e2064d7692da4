// The shop in the town: weapons for gold, sold from a level on. A weapon
// bought replaces the one in hand, and the maximum attack is worked out
// again by the class's own rule, as when a weapon is taken from a killed
// enemy. The weapon in hand is not sold again, and an offer that would lower
// the maximum attack says so in its question. Gold is taken only once the
// purchase is written to the game's files.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/character.h"

namespace zuvav {

struct ShopWeapon {
  std::string_view name;  // at most 19 characters, as the combat panel shows
  float attack;
  float price;
  float fromLevel;  // offered to a character of this level and above
};

extern const std::array<ShopWeapon, 6> kShopWeapons;

// Whether the shop offers the weapon to the character: its level has come,
// and it is not the weapon in hand.
bool isOffered(const game::Character& character, const ShopWeapon& weapon);
// The character holds this weapon: the same name and attack.
bool isHeld(const game::Character& character, const ShopWeapon& weapon);

// The character with the weapon bought: gold paid, weapon and attack in
// hand, maximum attack worked out again.
game::Character withWeaponBought(const game::Character& character, const ShopWeapon& weapon);
bool canAfford(const game::Character& character, const ShopWeapon& weapon);
// The weapon would leave the character a lower maximum attack than it has.
bool lowersMaxAttack(const game::Character& character, const ShopWeapon& weapon);
// The weapon that raises the maximum attack the most among those offered
// that the gold pays for, or nothing when none raises it.
const ShopWeapon* bestAffordableWeapon(const game::Character& character);

// Writes the character to the game's files; throws console::FatalError when it cannot.
using KeepCharacter = std::function<void(const game::Character&)>;

// The shop's screens until the player goes back to the town: the table,
// each weapon's attack and maximum attack beside those of the weapon in
// hand, then for a weapon chosen the offer beside the weapon in hand. The
// character changes only when `keep` wrote the purchase. Returns what the
// town should say next, or nothing.
std::optional<std::string> visitShop(console::Console& console, game::Character& character,
                                     const KeepCharacter& keep);

}  // namespace zuvav
