// The launcher's exit statuses that whatever starts it (a script, the host
// for many players) tells apart: 0 for a game that ended as the player
// chose, 1 for a failure, 2 for a command line it cannot read, and this one.
#pragma once

namespace game {

// The game is open elsewhere: another launcher holds the game's folder, or
// the last fight of one that was killed did not end in time.
inline constexpr int kFolderInUseStatus = 3;
static_assert(kFolderInUseStatus != 1 && kFolderInUseStatus != 2, "1 and 2 are the launcher's other failures");

}  // namespace game
