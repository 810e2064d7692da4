// The routes where players meet, read from hostile targets.
#include "routes.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

// Runs a table of request targets through routeOf() and compares every field of the Route that
// comes back. A target either fits one route exactly, with its player and item taken out, or gives
// RouteKind::None with the other fields empty.
TEST(RoutesTest, ReadsEachRouteAndNothingElse) {
  struct Case {
    const char* target;
    RouteKind kind;
    // Set only for RouteKind::Page; the other kinds leave it empty.
    const char* page;
    const char* player;
    // A recording's file name or a score's id, depending on the route.
    const char* item;
  };
  // Player names are percent-decoded, so \"Sir%20Bob\" becomes \"Sir Bob\", and the rules must
  // hold for the decoded text: %2e%2e is refused as \"..\" is, and %2F and %00 may not bring in a
  // slash or a zero byte. A broken escape such as %zz or %4 spoils the whole target. A score's id
  // is sixteen lower-case hex digits. A trailing slash or a query makes a known route unknown.
  const Case cases[] = {
      {"/games", RouteKind::Page, "/games.html", "", ""},
      {"/api/games", RouteKind::Games, "", "", ""},
      {"/watch/Alda", RouteKind::Page, "/watch.html", "Alda", ""},
      {"/watch/Sir%20Bob", RouteKind::Page, "/watch.html", "Sir Bob", ""},
      {"/api/watch/Sir%20Bob", RouteKind::Watch, "", "Sir Bob", ""},
      {"/recordings/Alda", RouteKind::Page, "/recordings.html", "Alda", ""},
      {"/api/recordings/Alda", RouteKind::Recordings, "", "Alda", ""},
      {"/api/recordings/Alda/20261225-154301.cast", RouteKind::Recording, "", "Alda", "20261225-154301.cast"},
      {"/api/recordings/Alda/20261225-154301-2.cast/delete", RouteKind::DeleteRecording, "", "Alda",
       "20261225-154301-2.cast"},
      {"/scores", RouteKind::Page, "/scores.html", "", ""},
      {"/scores/0123456789abcdef", RouteKind::Page, "/scores.html", "", "0123456789abcdef"},
      {"/api/scores", RouteKind::Scores, "", "", ""},
      {"/api/scores/0123456789abcdef", RouteKind::Score, "", "", "0123456789abcdef"},
      {"/api/settings", RouteKind::Settings, "", "", ""},
      // What is no route.
      {"/watch/", RouteKind::None, "", "", ""},
      {"/watch/Alda/x", RouteKind::None, "", "", ""},
      {"/watch/..", RouteKind::None, "", "", ""},
      {"/watch/%2e%2e", RouteKind::None, "", "", ""},
      {"/watch/a%2Fb", RouteKind::None, "", "", ""},
      {"/watch/a%00b", RouteKind::None, "", "", ""},
      {"/watch/a%zz", RouteKind::None, "", "", ""},
      {"/watch/a%4", RouteKind::None, "", "", ""},
      {"/api/recordings/Alda/..%2Fhost.db", RouteKind::None, "", "", ""},
      {"/api/recordings/Alda/notes.txt", RouteKind::None, "", "", ""},
      {"/api/recordings/Alda/20261225-154301.cast/remove", RouteKind::None, "", "", ""},
      {"/scores/0123456789ABCDEF", RouteKind::None, "", "", ""},
      {"/scores/0123", RouteKind::None, "", "", ""},
      {"/api/scores/../x", RouteKind::None, "", "", ""},
      {"/games/", RouteKind::None, "", "", ""},
      {"/api/games?x", RouteKind::None, "", "", ""},
  };
  for (const Case& c : cases) {
    // All four fields are compared for refused targets too, so a route of kind None may not carry
    // half-read names.
    const Route route = routeOf(c.target);
    EXPECT_EQ(route.kind, c.kind) << c.target;
    EXPECT_EQ(route.page, c.page) << c.target;
    EXPECT_EQ(route.player, c.player) << c.target;
    EXPECT_EQ(route.item, c.item) << c.target;
  }
}

}  // namespace
}  // namespace serve
