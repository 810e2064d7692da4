// Spell casting: the class gate, the spell pages and every spell, cast
// from the spell book (game/spell_book.h).
#pragma once

#include "game/spell_book.h"
#include "game_state.h"

namespace combat {

// The cast-spell command.
Step castSpell(Game& game);

}  // namespace combat
