// Placeholder until the stats view lands.
#include "stats_view.h"
namespace combat { Step viewStats(Game&) { return Step::CommandLoop; } }
