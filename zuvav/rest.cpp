// Resting and the price of spell points.
#include "rest.h"

#include <algorithm>
#include <cmath>

#include "console/game_number.h"

namespace zuvav {
namespace {

// Never negative: spell points above the maximum count as none missing, so they neither give a
// negative price nor get sold back.
double missingPoints(const game::Character& c) {
  return std::max(0.0, static_cast<double>(c.maxSp) - static_cast<double>(c.sp));
}

}  // namespace

// A level below 1 is priced as level 1, so the result is never zero and withSpellPointsBought()
// can divide by it.
double spellPointPrice(const game::Character& c) {
  return kSpellPointPricePerLevel * std::max(1.0, static_cast<double>(c.level));
}

void rest(game::Character& c) { c.hp = c.maxHp; }

float spellPointsRefillPrice(const game::Character& c) {
  return console::gameNumber(std::ceil(missingPoints(c) * spellPointPrice(c)));
}

game::Character withSpellPointsBought(const game::Character& character) {
  game::Character c = character;
  // Gold buys whole points: at level 2 a point costs 10, so 37 gold pays for 3 of 8 missing points
  // and 7 gold stay.
  const double affordable = std::floor(std::max(0.0, static_cast<double>(c.gold)) / spellPointPrice(c));
  const double points = std::min(missingPoints(c), affordable);
  if (points <= 0) return c;
  c.sp = console::gameNumber(static_cast<double>(c.sp) + points);
  c.gold = console::gameNumber(static_cast<double>(c.gold) - std::ceil(points * spellPointPrice(c)));
  return c;
}

}  // namespace zuvav
