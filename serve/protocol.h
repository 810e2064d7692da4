// What travels over a player's WebSocket besides the game's own output.
//
// From the browser, text messages only:
//   "k" and the keys as the terminal typed them (UTF-8)
//   "r" COLUMNS " " ROWS   the terminal's size, in cells
// The game's output comes back as binary messages, as the game wrote it.
// The host's notices come as text messages: a word for the page ("full",
// "idle", ...), a colon, and the sentence shown to the player; and
// "watchers:" with the number of those who watch the game, when it changes.
//
// A watcher's WebSocket (/api/watch/NAME) takes nothing from the browser:
// any message closes it. It gets the game's size as a text message
// "size:COLUMNS ROWS" before the screen and at each resize, the screen
// and the game's output as binary messages, and the notices above.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace serve::protocol {

inline constexpr int kMaxColumns = 500;
inline constexpr int kMaxRows = 300;

struct Keys {
  std::string_view bytes;
};
struct Resize {
  int columns;
  int rows;
};
struct Invalid {};
using Message = std::variant<Keys, Resize, Invalid>;

// The message a text frame holds; Invalid for anything a page of ours
// never sends.
Message parse(std::string_view text);

enum class Notice {
  Waiting,    // the player's game in another window is handing the character off
  Full,       // every seat is taken
  Idle,       // no key for too long: the game was hung up
  TakenOver,  // the player opened the game in another window
  Ended,      // the game ended (the player quit)
  Elsewhere,  // the game is open elsewhere (over ssh, say): the launcher refused
  Stopping,   // the host is shutting down
  Failed,     // the game could not be started
  Closed,     // the keeper removed or locked the account, or reset its password
  // To a watcher:
  NoGame,     // the player is not in a game now
  Refused,    // the player takes no watchers
  Crowded,    // the game has as many watchers as it takes
  Behind,     // the watcher took the game's output too slowly
  Over,       // the game watched has ended
};
std::string noticeText(Notice notice);

// To the player: how many watch their game now ("watchers:N").
std::string watchersText(int count);

// What the player is told when their game has ended with this wait status.
Notice endingNotice(int waitStatus);

}  // namespace serve::protocol
