// Who may see what players do: the lobby of games in progress, watching a
// game, the players' recordings and the hall of fame. The operator chooses
// (--watch): everyone (public), signed-in players (players, the default),
// or no one (off). A player always sees their own recordings; a player who
// refuses watchers cannot be watched, whatever the choice.
#pragma once

#include <optional>
#include <string_view>

namespace serve {

enum class WatchPolicy { Public, Players, Off };

std::optional<WatchPolicy> parseWatchPolicy(std::string_view text);

// Whether a visitor may see the others' games; `signedIn` whether they have a session.
inline bool maySeeOthers(WatchPolicy policy, bool signedIn) {
  return policy == WatchPolicy::Public || (policy == WatchPolicy::Players && signedIn);
}

}  // namespace serve
