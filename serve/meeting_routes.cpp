// Answering the pages and routes where players meet (routes.h). Who may see
// what is decided on the host's thread from the session and --watch
// (watch_policy.h): a visitor who may not is answered 401 (sign in) or 403
// (the host shows no one); a player always reaches their own recordings.
// Forms and the watcher's WebSocket must come from the host's own page.
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/websocket.hpp>

#include "http_connection.h"
#include "json_text.h"
#include "player_name.h"
#include "watch_connection.h"
#include "web_forms.h"

namespace serve {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string_view text(beast::string_view view) { return {view.data(), view.size()}; }

// Who asks, as the host's thread sees the session.
struct Viewer {
  bool signedIn = false;
  // Empty for a visitor who is not signed in, so check signedIn before comparing it.
  std::string key;
  // 0 when the viewer may see the others' games, else the status that refuses them.
  int refusal = 0;
};

// Has to run on the host's thread, as it reads the sessions. The key is the name passed through
// nameKey, the form in which names are compared throughout these routes.
Viewer viewerOf(Host& host, std::string_view token) {
  Viewer viewer;
  if (const std::optional<Account> account = host.accountOf(token)) {
    viewer.signedIn = true;
    viewer.key = nameKey(account->name);
  }
  if (!maySeeOthers(host.watchPolicy(), viewer.signedIn)) {
    // With watching off, signing in would not help, so the answer is 403 even for a visitor
    // without a session; under another policy 401 tells them to sign in.
    viewer.refusal = host.watchPolicy() == WatchPolicy::Off ? 403 : 401;
  }
  return viewer;
}

// A player who refuses watchers shows their recordings to no one else
// either: a refusal of the host's own numbering, answered 403.
constexpr int kRefusedByPlayer = 1403;

// Takes the refusal before statusOf() has folded it, since the player's own refusal and the host's
// both end as 403 and differ only in this text.
std::string refusalText(int status) {
  if (status == kRefusedByPlayer) return "That player shows their games to no one.";
  return status == 403 ? "This host shows no one the players' games." : "Sign in to see the players' games.";
}

// Turns 1403 into 403 and passes other values through. A refusal that may be 1403 has to go
// through here before it reaches reply().
int statusOf(int refusal) { return refusal == kRefusedByPlayer ? 403 : refusal; }

// The answer of a route that may see, or the refusal; nothing for no such thing.
struct Answer {
  // Status 200 without a body means the viewer was allowed to ask but there is no such thing; it
  // is answered 404.
  int status = 200;
  std::optional<std::string> body;
};

}  // namespace

// Returns true as soon as a route is recognised, often before the answer exists, since most routes
// wait for the host's thread. The caller must then send nothing more.
bool HttpConnection::answerMeeting(const Request& request) {
  const Route route = routeOf(text(request.target()));
  const bool head = request.method() == http::verb::head;
  const std::string token(sessionToken(request));
  // Shared by the routes that answer with JSON. askHost runs it back on this connection's thread
  // and keeps the connection alive until then, so capturing `this` is enough.
  const auto answered = [this](const Answer& answer) {
    if (answer.status != 200) return send(reply(statusOf(answer.status), refusalText(answer.status)));
    if (!answer.body) return send(reply(404, "Not found."));
    send(json(*answer.body));
  };
  switch (route.kind) {
    case RouteKind::Page:
      sendPage(route.page, head);
      return true;
    case RouteKind::Games:
      // The policy check and the reading happen in one task on the host's thread, so the session
      // cannot change between them.
      askHost([token](Host& host) -> Answer {
        const Viewer viewer = viewerOf(host, token);
        if (viewer.refusal != 0) return {viewer.refusal, {}};
        return {200, host.gamesJson()};
      }, answered);
      return true;
    case RouteKind::Scores:
    case RouteKind::Score:
      askHost([token, route](Host& host) -> Answer {
        const Viewer viewer = viewerOf(host, token);
        if (viewer.refusal != 0) return {viewer.refusal, {}};
        if (route.kind == RouteKind::Scores) return {200, host.scoresJson()};
        return {200, host.scoreJson(route.item)};
      }, answered);
      return true;
    case RouteKind::Recordings:
      askHost([token, route](Host& host) -> Answer {
        const Viewer viewer = viewerOf(host, token);
        // signedIn is checked as well as the key, so a visitor without a session never counts as
        // the owner.
        const bool own = viewer.signedIn && viewer.key == nameKey(route.player);
        // The host's policy comes before the player's choice: someone the host refuses is not told
        // what the player chose. The owner skips both checks.
        if (!own && viewer.refusal != 0) return {viewer.refusal, {}};
        if (!own && host.refusesWatchers(nameKey(route.player))) return {kRefusedByPlayer, {}};
        // This has to be a JSON object with at least one member, because the new member goes in
        // right after the opening brace and ends with a comma: {"a":1} becomes {"own":true,"a":1}.
        std::optional<std::string> list = host.recordingsJson(route.player);
        // The page shows the owner the buttons that remove.
        if (list) list->insert(1, std::string("\"own\":") + (own ? "true," : "false,"));
        return {200, std::move(list)};
      }, answered);
      return true;
    case RouteKind::Recording:
      // The same checks as for the list, repeated because the file can be asked for directly. Only
      // the path comes back from the host's thread; the file is opened and sent on the
      // connection's.
      askHost([token, route](Host& host) -> std::pair<int, std::optional<std::filesystem::path>> {
        const Viewer viewer = viewerOf(host, token);
        const bool own = viewer.signedIn && viewer.key == nameKey(route.player);
        if (!own && viewer.refusal != 0) return {viewer.refusal, std::nullopt};
        if (!own && host.refusesWatchers(nameKey(route.player))) return {kRefusedByPlayer, std::nullopt};
        return {200, host.recordingFile(route.player, route.item)};
      }, [this, route, head](const std::pair<int, std::optional<std::filesystem::path>>& found) {
        if (found.first != 200) return send(reply(statusOf(found.first), refusalText(found.first)));
        if (!found.second) return send(reply(404, "Not found."));
        sendFile(*found.second, route.item, head);
      });
      return true;
    case RouteKind::Settings:
      // Three outcomes in one value: nothing when not signed in, else whether the player refuses
      // watchers. Testing `!refuses` asks for the first, not for false.
      askHost([token](Host& host) -> std::optional<bool> {
        const std::optional<Account> account = host.accountOf(token);
        if (!account) return std::nullopt;
        return host.refusesWatchers(nameKey(account->name));
      }, [this](std::optional<bool> refuses) {
        if (!refuses) return send(reply(401, "Not signed in."));
        send(json(std::string("{\"refusesWatchers\":") + (*refuses ? "true}" : "false}")));
      });
      return true;
    // Watch and DeleteRecording land here too: the first is served as a WebSocket upgrade, the
    // second as a POST. The caller goes on to look for a page file.
    default:
      return false;
  }
}

// A recording as a download: asciinema plays the file as it is.
void HttpConnection::sendFile(const std::filesystem::path& file, std::string_view downloadName, bool head) {
  // The name is a recording's, of digits, a dash and ".cast" (routes.h).
  const std::string disposition = "attachment; filename=\"" + std::string(downloadName) + "\"";
  // Answered from the headers alone, without opening the file.
  if (head) {
    Response headers = reply(200, "", "application/x-asciicast");
    headers.set(http::field::content_disposition, disposition);
    return send(std::move(headers));
  }
  // A file body is read from disk piece by piece while it is written, so a long recording is not
  // held in memory. Being another type than Response, it cannot use reply() or send(), and the
  // headers and the write are done here.
  http::response<http::file_body> response{http::status::ok, version_};
  beast::error_code error;
  response.body().open(file.c_str(), beast::file_mode::scan, error);
  // The file may have gone since the host's thread looked it up; that is a 404, too. Nothing has
  // been written yet, so a normal answer is still possible.
  if (error) return send(reply(404, "Not found."));
  response.set(http::field::server, "zuvav-serve");
  response.set(http::field::content_type, "application/x-asciicast");
  response.set(http::field::content_disposition, disposition);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(keepAlive_);
  response.prepare_payload();
  // Moves the open file along with the response; it stays open until the write's handler lets go.
  auto shared = std::make_shared<http::response<http::file_body>>(std::move(response));
  // Longer than the deadline for ordinary answers, since it covers the whole transfer of the
  // recording.
  stream_.expires_after(std::chrono::minutes(10));
  http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code written, std::size_t) {
    if (written) return;
    if (!shared->keep_alive()) {
      self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, written);
      return;
    }
    self->read();
  });
}

// False hands the request back to answerForm, which answers 404. Once the route is one of these
// two, each path sends an answer and returns true.
bool HttpConnection::answerMeetingForm(const Request& request) {
  const Route route = routeOf(text(request.target()));
  if (route.kind != RouteKind::Settings && route.kind != RouteKind::DeleteRecording) return false;
  if (!fromOwnPage(request)) {
    send(reply(403, "Only the host's own page may do that."));
    return true;
  }
  const std::string token(sessionToken(request));
  if (route.kind == RouteKind::DeleteRecording) {
    // The task returns the HTTP status itself. Ownership is decided here from the session; the
    // player named in the path only says whose recording is meant.
    askHost([token, route](Host& host) -> int {
      const std::optional<Account> account = host.accountOf(token);
      if (!account) return 401;
      if (nameKey(account->name) != nameKey(route.player)) return 403;
      return host.removeRecording(route.player, route.item) ? 200 : 404;
    }, [this](int status) {
      // at() throws for a status that is not listed, so a new status in the task above needs a
      // text here.
      static const std::map<int, std::string> kTexts = {{200, "Removed."},
                                                         {401, "Not signed in."},
                                                         {403, "Only its player may remove a recording."},
                                                         {404, "Not found."}};
      send(reply(status, kTexts.at(status)));
    });
    return true;
  }
  const std::optional<Form> form = parseForm(request.body());
  const auto refuse = form ? form->find("refuseWatchers") : Form::const_iterator{};
  // The order matters: without a form, `refuse` belongs to no container and must not be compared
  // or read. A missing field and any value other than "1" or "0" are refused alike.
  if (!form || refuse == form->end() || (refuse->second != "1" && refuse->second != "0")) {
    send(reply(400, "A malformed form."));
    return true;
  }
  // The choice is reduced to a bool now, because the form and its iterator are gone when the task
  // runs.
  askHost([token, refuses = refuse->second == "1"](Host& host) -> bool {
    const std::optional<Account> account = host.accountOf(token);
    if (!account) return false;
    host.setRefusesWatchers(nameKey(account->name), refuses);
    return true;
  }, [this](bool done) { send(done ? reply(200, "Saved.") : reply(401, "Not signed in.")); });
  return true;
}

// The checks that need no session come first, on this thread. The viewer's rights follow on the
// host's, and the places are taken last, so a refused visitor uses up none.
void HttpConnection::openWatch(Request request, const Route& route) {
  if (host_.stopping()) return send(reply(503, "The host is shutting down."), true);
  if (!fromOwnPage(request)) {
    logLine("a watcher refused to a foreign page from " + address_);
    return send(reply(403, "Only the host's own page may watch a game."), true);
  }
  const std::string token(sessionToken(request));
  askHost([token](Host& host) { return viewerOf(host, token); },
          [this, route, request = std::move(request)](const Viewer& viewer) mutable {
            if (viewer.refusal != 0) return send(reply(viewer.refusal, refusalText(viewer.refusal)), true);
            // The place is held through the pointer, and null means there is none left. If
            // enterGame() fails below, the pointer goes out of scope and this hold on the place
            // ends with it.
            std::shared_ptr<void> watcherPlace = host_.watcherPlace();
            if (!watcherPlace) return send(reply(503, "The host has as many watchers as it takes; try again later."), true);
            if (!place_.enterGame()) return;  // given way to a newer connection meanwhile: closed already
            inGame_ = true;
            stream_.expires_never();
            std::make_shared<WatchConnection>(host_, std::move(stream_), std::move(place_), std::move(watcherPlace),
                                              nameKey(route.player), viewer.key)
                ->start(std::move(request));
          });
}

}  // namespace serve
