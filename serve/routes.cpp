// Reading the routes' targets.
#include "routes.h"

#include <algorithm>
#include <array>

#include "player_name.h"
#include "recording_shelf.h"
#include "web_forms.h"

namespace serve {
namespace {

// Reads a request target into a Route, trying the fixed paths first and then the prefixes that
// carry a name, a file or an id. Segments are split while still percent-encoded, and only then is
// the player's name decoded and checked through named, while ids and file names must match their
// patterns as sent. Whatever fails a check ends as a Route of kind None, which callers can test
// without handling errors.
bool isRecordId(std::string_view id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The decoded name of a segment, when it could be a player's.
std::optional<std::string> playerOf(std::string_view segment) {
  const std::optional<std::string> name = decodePathSegment(segment);
  if (!name || !checkSignInName(*name)) return std::nullopt;
  return name;
}

// The segments of a path after `prefix`: "a/b" gives {"a", "b"}.
std::vector<std::string_view> segmentsAfter(std::string_view target, std::string_view prefix) {
  std::vector<std::string_view> segments;
  if (!target.starts_with(prefix)) return segments;
  std::string_view rest = target.substr(prefix.size());
  while (true) {
    const std::size_t slash = rest.find('/');
    // Without a further slash the count is npos and substr takes all that is left. Empty segments
    // are kept: "a/" gives {"a", ""}, so a trailing slash changes the number of segments and the
    // route no longer matches.
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return segments;
}

Route named(RouteKind kind, std::string_view segment, std::string item = {}) {
  const std::optional<std::string> player = playerOf(segment);
  if (!player) return {};
  return {kind, {}, *player, std::move(item)};
}

}  // namespace

std::optional<std::string> decodePathSegment(std::string_view segment) {
  std::optional<std::string> decoded = percentDecoded(segment, false);
  // Tested after decoding, so that "%2F" cannot bring in a slash that the splitting did not see.
  // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would be
  // negative and pass for control characters.
  if (decoded && std::any_of(decoded->begin(), decoded->end(), [](char c) {
        return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      })) {
    return std::nullopt;
  }
  return decoded;
}

Route routeOf(std::string_view target) {
  if (target == "/games") return {RouteKind::Page, "/games.html", {}, {}};
  if (target == "/scores") return {RouteKind::Page, "/scores.html", {}, {}};
  if (target == "/api/games") return {RouteKind::Games};
  if (target == "/api/scores") return {RouteKind::Scores};
  if (target == "/api/settings") return {RouteKind::Settings};
  if (const auto s = segmentsAfter(target, "/scores/"); s.size() == 1 && isRecordId(s[0])) {
    return {RouteKind::Page, "/scores.html", {}, std::string(s[0])};
  }
  if (const auto s = segmentsAfter(target, "/api/scores/"); s.size() == 1 && isRecordId(s[0])) {
    return {RouteKind::Score, {}, {}, std::string(s[0])};
  }
  if (const auto s = segmentsAfter(target, "/watch/"); s.size() == 1) {
    Route route = named(RouteKind::Page, s[0]);
    // The page is filled in only for an accepted name, so a refused one stays an empty Route.
    if (route.kind != RouteKind::None) route.page = "/watch.html";
    return route;
  }
  if (const auto s = segmentsAfter(target, "/recordings/"); s.size() == 1) {
    Route route = named(RouteKind::Page, s[0]);
    if (route.kind != RouteKind::None) route.page = "/recordings.html";
    return route;
  }
  if (const auto s = segmentsAfter(target, "/api/watch/"); s.size() == 1) return named(RouteKind::Watch, s[0]);
  const auto s = segmentsAfter(target, "/api/recordings/");
  if (s.size() == 1) return named(RouteKind::Recordings, s[0]);
  // For "ann/20261225-154301.cast/delete" after the prefix, s has three segments and the kind is
  // DeleteRecording; without the last it is Recording. A target with another prefix gives no
  // segments and falls through to None.
  if ((s.size() == 2 || (s.size() == 3 && s[2] == "delete")) && isRecordingName(s[1])) {
    return named(s.size() == 2 ? RouteKind::Recording : RouteKind::DeleteRecording, s[0], std::string(s[1]));
  }
  return {};
}

}  // namespace serve
