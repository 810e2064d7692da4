// What travels over a player's WebSocket besides the game's own output.
//
// From the browser, text messages only:
//   "k" and the keys as the terminal typed them (UTF-8)
//   "r" COLUMNS " " ROWS   the terminal's size, in cells
// The game's output comes back as binary messages, as the game wrote it.
// The host's notices come as text messages: a word for the page ("full",
// "idle", ...), a colon, and the sentence shown to the player.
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
};
std::string noticeText(Notice notice);

// What the player is told when their game has ended with this wait status.
Notice endingNotice(int waitStatus);

}  // namespace serve::protocol
