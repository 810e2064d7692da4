// Rest in the town: the HP come back for nothing, the spell points for
// gold, kSpellPointPricePerLevel × the level a point, as far as the gold
// goes. Spell points that cost gold make every spell a price, so that no
// spell (DEATH least of all) can be cast again and again for nothing; the
// price follows the level as the gold of the kills does.
#pragma once

#include "game/character.h"

namespace zuvav {

inline constexpr double kSpellPointPricePerLevel = 5;

// The gold of one spell point.
double spellPointPrice(const game::Character& c);

// HP back to their maximum.
void rest(game::Character& c);

// What the spell points missing to the maximum cost (0 when none are missing).
float spellPointsRefillPrice(const game::Character& c);
// The character with as many of the missing points as its gold pays for
// bought; unchanged when it pays for none.
game::Character withSpellPointsBought(const game::Character& c);

}  // namespace zuvav
