// Placeholder until spells land.
#include "spells.h"
namespace combat { Step castSpell(Game&) { return Step::CommandLoop; } }
