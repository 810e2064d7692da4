// The pages and routes where players meet, read from a request's target:
//   /games                          the lobby's page; /api/games its games (JSON)
//   /watch/NAME                     the page that watches NAME's game; /api/watch/NAME its WebSocket
//   /recordings/NAME                the page of NAME's recordings; /api/recordings/NAME the list (JSON)
//   /api/recordings/NAME/FILE       one recording (asciicast), POST .../FILE/delete removes it
//   /scores, /scores/ID             the hall of fame's page; /api/scores, /api/scores/ID (JSON)
//   /api/settings                   the player's own settings (JSON; POST a form to change them)
// NAME is percent-decoded and must be a name a player could have; FILE a
// recording's name; ID a record's (16 hexadecimal digits). Anything else is
// no route.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serve {

enum class RouteKind {
  None,
  Page,             // one of the pages: `page` names its file
  Games,
  Watch,
  Recordings,
  Recording,
  DeleteRecording,
  Scores,
  Score,
  Settings,
};

struct Route {
  RouteKind kind = RouteKind::None;
  std::string page{};    // for Page: the file of web_assets
  std::string player{};  // the name as written, decoded
  std::string item{};    // a recording's file or a record's id
};

Route routeOf(std::string_view target);

// A path segment's percent escapes decoded ("+" stays "+"); nothing for a
// bad escape, or for a decoded slash, NUL or control character.
std::optional<std::string> decodePathSegment(std::string_view segment);

}  // namespace serve
