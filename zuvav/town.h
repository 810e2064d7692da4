// The town between fights: rest, spell points, training (a level, strength),
// the shop, the help, leave, quit, and for a character of the last rank,
// retiring in glory. Its prices and rules are in rest.h, training.h and
// shop.h.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "game/character.h"
#include "rest.h"
#include "shop.h"
#include "training.h"

namespace zuvav {

enum class TownExit { Leave, Quit, RetireInGlory };

// The town screen, until the player leaves for the fights, quits, or (at
// the last rank, once it has said yes) retires in glory, first saying
// `welcome`. Every change of the character (a rest, spell points, a
// training, a purchase) is written by `keep` before it counts: when the
// write fails the screen says why and the character stays as it was, so
// the files and the screen agree.
TownExit visitTown(console::Console& console, game::Character& character, std::string_view separator,
                   const KeepCharacter& keep, std::string welcome = "WELCOME TO TOWN.");

}  // namespace zuvav
