// Spell casting: the class gate, the spell pages and every spell.
#pragma once

#include "game_state.h"

namespace combat {

// The cast-spell command.
Step castSpell(Game& game);

}  // namespace combat
