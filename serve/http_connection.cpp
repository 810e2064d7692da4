// Answering the browser's requests.
#include "http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/websocket.hpp>

#include "log.h"
#include "origin_check.h"
#include "play_connection.h"
#include "player_name.h"
#include "visitor_address.h"
#include "web_assets.h"
#include "web_forms.h"

namespace serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::chrono::seconds kAnswerTimeout{20};  // for a slow reader to take an answer
// The count goes up before the comparison, so request 99 still keeps the connection open (99 <
// 100), while the answer to request 100 closes it and the browser has to connect again.
constexpr int kMaxRequestsPerConnection = 100;

// The page runs only its own scripts, talks only to its own host, and may
// not be framed by another site.
constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "img-src 'self'; font-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
// The same, and WebAssembly for the recordings' player.
constexpr std::string_view kPlayerContentPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "img-src 'self'; font-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Copies nothing: the view is good only as long as the message it points into.
std::string_view text(beast::string_view view) { return {view.data(), view.size()}; }

// On the host's thread: the name of a session's player, or nothing.
std::optional<std::string> nameOf(Host& host, std::string_view token) {
  const std::optional<Account> account = host.accountOf(token);
  if (!account) return std::nullopt;
  return account->name;
}

}  // namespace

// The executor is copied out of the stream after the stream is initialised, which relies on
// stream_ being declared before executor_. The copy is still needed once the stream has been moved
// into a game. The buffer's limit is header plus body, so a larger request shows up as an error
// rather than as growing memory.
HttpConnection::HttpConnection(Host& host, tcp::socket socket, const asio::ip::address& peer, bool fromProxy)
    : host_(host),
      stream_(std::move(socket)),
      executor_(stream_.get_executor()),
      buffer_(kMaxHeaderBytes + kMaxBodyBytes),
      address_(unmapped(peer).to_string()),
      fromProxy_(fromProxy) {}

// Called on the host's thread; from then on the connection runs on its own.
void HttpConnection::start(ConnectionLimits::Place place) {
  // Stored before the post, so that the place is there when the first read runs on the
  // connection's own thread. shared_from_this() needs the object to be owned by a shared_ptr
  // already.
  place_ = std::move(place);
  asio::post(executor_, [self = shared_from_this()] { self->read(); });
}

// The returned call holds the connection weakly, so keeping it does not keep a finished connection
// alive, and it carries its own copy of the executor, so it can still be made after the connection
// is gone. The work is posted because inGame_ and the stream belong to the connection's thread.
std::function<void()> HttpConnection::giveWayCall() {
  return [weak = weak_from_this(), executor = executor_] {
    asio::post(executor, [weak] {
      if (const auto self = weak.lock()) self->giveWay();
    });
  };
}

// Whatever it was doing ends with the socket; its place is already another's.
void HttpConnection::giveWay() {
  // In a game the stream has been moved away and is no longer this object's to close. Otherwise
  // closing ends the pending read or write with an error, and its handler then lets go of the
  // connection.
  if (!inGame_) stream_.close();
}

// The headers within the deadline, then the body within another.
void HttpConnection::read() {
  // A Beast parser takes one message, so each request gets a new one. buffer_ is kept, since it
  // may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
  parser_->body_limit(kMaxBodyBytes);
  stream_.expires_after(host_.settings().headerTimeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) { self->headerRead(error); });
}

void HttpConnection::headerRead(beast::error_code error) {
  if (error) return failed(error);
  // This comes before the body is read, so a visitor who is turned away costs no upload. When
  // nameVisitor returns false it has already sent the answer.
  if (fromProxy_ && !nameVisitor(parser_->get())) return;
  // A request without a body is complete once its header is, and goes straight on with no error.
  if (parser_->is_done()) return received({});
  stream_.expires_after(host_.settings().headerTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code bodyError, std::size_t) { self->received(bodyError); });
}

// A request through the proxy counts under the visitor the proxy names.
bool HttpConnection::nameVisitor(const http::request_header<>& header) {
  // Done anew for every request from the proxy, because one proxy connection may carry requests of
  // different visitors. The refusals here close the connection: the body is still unread, and its
  // bytes would otherwise be taken for the next request.
  const std::optional<asio::ip::address> visitor = forwardedVisitor(text(header["X-Forwarded-For"]));
  if (!visitor) {
    logLine("a request from the proxy names no visitor (X-Forwarded-For)");
    send(reply(400, "The proxy did not name the visitor."), true);
    return false;
  }
  address_ = unmapped(*visitor).to_string();
  if (!place_.claimVisitor(visitorKey(*visitor))) {
    send(reply(503, "Too many connections from your address; try again in a moment."), true);
    return false;
  }
  return true;
}

void HttpConnection::failed(beast::error_code error) {
  // The browser closed its side between two requests, which is a normal end. Passing `error` to
  // shutdown makes it report there instead of throwing. With no further operation started, the
  // connection is released.
  if (error == http::error::end_of_stream) {
    stream_.socket().shutdown(tcp::socket::shutdown_send, error);
    return;
  }
  // buffer_ can fill up before the parser reports its own limit, so both errors get the same
  // answer.
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    return send(reply(431, "The request's header is too large."), true);
  }
  if (error == http::error::body_limit) return send(reply(413, "The request is too large."), true);
  // A request that is not HTTP gets one answer; a timeout or a reset gets none.
  if (std::string_view(error.category().name()) == "beast.http") send(reply(400, "A malformed request."), true);
}

void HttpConnection::received(beast::error_code error) {
  if (error) return failed(error);
  Request request = parser_->release();
  // Kept from this request because the answer may be built later, when the request itself is gone;
  // reply() and send() read these members.
  version_ = request.version();
  keepAlive_ = request.keep_alive() && ++requests_ < kMaxRequestsPerConnection;
  // A database or disk that fails while a request is answered fails that
  // request alone; the host goes on.
  try {
    // Upgrades are picked out before the method is looked at, since a WebSocket handshake is
    // itself a GET and would otherwise be answered as a page. The catch below covers what runs on
    // this thread; work handed over through askHost has a catch of its own.
    if (beast::websocket::is_upgrade(request)) return openGame(std::move(request));
    answer(request);
  } catch (const std::exception& failure) {
    logLine(std::string("a request failed: ") + failure.what());
    send(reply(500, "The host could not answer just now; its log tells why."), true);
  }
}

// Empty when the request has no session cookie. Callers copy the token into a std::string before
// asking the host, because the request does not outlive the call that answers it.
std::string_view HttpConnection::sessionToken(const Request& request) const {
  return cookieValue(text(request[http::field::cookie]), kCookieName).value_or(std::string_view{});
}

bool HttpConnection::fromOwnPage(const Request& request) const {
  return originAllowed(host_.originPolicy(), text(request[http::field::host]), text(request[http::field::origin]));
}

// The session route is tried first, then the meeting routes, then the page's files, where an
// unknown path ends as 404. Targets are compared whole, so "/api/session?x" is not the session
// route.
void HttpConnection::answer(const Request& request) {
  const std::string_view target = text(request.target());
  const bool head = request.method() == http::verb::head;
  if (request.method() == http::verb::get || head) {
    if (target == "/api/session") {
      // Capturing a bare `this` in the second function is sound because askHost holds a shared_ptr
      // to the connection until that function has run.
      return askHost([token = std::string(sessionToken(request))](Host& host) { return nameOf(host, token); },
                     [this](const std::optional<std::string>& name) {
                       send(name ? reply(200, *name) : reply(401, "Not signed in."));
                     });
    }
    // True means an answer is sent or on its way; going on would start a second write on the same
    // stream.
    if (answerMeeting(request)) return;
    return sendPage(target, head);
  }
  if (request.method() == http::verb::post) return answerForm(request);
  send(reply(405, "Not allowed."));
}

void HttpConnection::sendPage(std::string_view path, bool head) {
  const WebAsset* asset = findWebAsset(path);
  if (asset == nullptr) return send(reply(404, "Not found."));
  Response response = reply(200, head ? std::string() : std::string(asset->body), asset->contentType);
  // Replaces the "no-store" that reply() sets: the browser may keep a copy of a page file but has
  // to check with the host before using it again.
  response.set(http::field::cache_control, "no-cache");
  // The recordings' player runs its terminal as WebAssembly, which the
  // page may compile (and nothing else: no eval of scripts).
  if (path == "/recordings.html") response.set("Content-Security-Policy", kPlayerContentPolicy);
  send(std::move(response));
}

void HttpConnection::answerForm(const Request& request) {
  const std::string_view target = text(request.target());
  // Other targets go to the meeting forms, which check the origin themselves.
  if (target != "/api/signup" && target != "/api/signin" && target != "/api/signout") {
    if (answerMeetingForm(request)) return;
    return send(reply(404, "Not found."));
  }
  if (!fromOwnPage(request)) return send(reply(403, "Only the host's own page may do that."));
  // Signing out needs just the cookie, so it is handled before the checks on the form's type and
  // body.
  if (target == "/api/signout") {
    return askHost(
        [token = std::string(sessionToken(request))](Host& host) {
          host.signOut(token);
          return true;
        },
        [this](bool) {
          Response response = reply(200, "Signed out.");
          response.set(http::field::set_cookie, sessionCookie(kCookieName, "", 0, host_.settings().secureCookie));
          send(std::move(response));
        });
  }
  // A prefix is enough, since a browser may add a parameter, as in
  // "application/x-www-form-urlencoded; charset=UTF-8".
  if (!text(request[http::field::content_type]).starts_with("application/x-www-form-urlencoded")) {
    return send(reply(415, "A form, please."));
  }
  const std::optional<Form> form = parseForm(request.body());
  if (!form) return send(reply(400, "A malformed form."));
  // The host answers on its thread; the answer is sent on this connection's.
  Replier replier = [self = shared_from_this()](Reply answer) {
    asio::post(self->executor_, [self, answer = std::move(answer)] {
      Response response = self->reply(answer.status, answer.text);
      // insert adds a further Set-Cookie line for each cookie; set would replace the one before
      // and leave just the last.
      for (const std::string& cookie : answer.cookies) response.insert(http::field::set_cookie, cookie);
      self->send(std::move(response));
    });
  };
  const std::string device(cookieValue(text(request[http::field::cookie]), kDeviceCookieName).value_or(""));
  // Everything the host needs is copied or moved into the task, as the request is gone by the time
  // it runs. The task calls signUp or signIn and returns; the answer arrives through the replier.
  asio::post(host_.io(), [self = shared_from_this(), signUp = target == "/api/signup", form = std::move(*form),
                          address = address_, device, replier = std::move(replier)] {
    if (signUp) return self->host_.signUp(form, address, replier);
    self->host_.signIn(form, address, device, replier);
  });
}

// Tells a watcher from a player by the route, then checks what can be checked on this thread
// before asking the host about the session. Each refusal closes the connection.
void HttpConnection::openGame(Request request) {
  if (const Route route = routeOf(text(request.target())); route.kind == RouteKind::Watch) {
    return openWatch(std::move(request), route);
  }
  if (text(request.target()) != "/play") return send(reply(404, "Not found."), true);
  if (host_.stopping()) return send(reply(503, "The host is shutting down."), true);
  if (!fromOwnPage(request)) {
    logLine("a game refused to a foreign page from " + address_);
    return send(reply(403, "Only the host's own page may open a game."), true);
  }
  std::string token(sessionToken(request));
  // The request travels inside the second function, because the WebSocket handshake needs it after
  // the trip to the host's thread. `mutable` is what allows it to be moved on from there.
  askHost([token = std::move(token)](Host& host) { return nameOf(host, token); },
          [this, request = std::move(request)](const std::optional<std::string>& name) mutable {
            if (!name) return send(reply(401, "Not signed in."), true);
            if (!place_.enterGame()) return;  // given way to a newer connection meanwhile: closed already
            // Set before the stream is moved, so that a giveWay() arriving later leaves the stream
            // alone.
            inGame_ = true;
            // The deadline set for reading the request would otherwise go along with the stream
            // and could cut the game off.
            stream_.expires_never();
            std::make_shared<PlayConnection>(host_, std::move(stream_), std::move(place_), nameKey(*name), address_)
                ->start(std::move(request));
          });
}

// Fills in the strict defaults, which callers may replace with set(). Length and keep-alive are
// left to send(), so a response has to go out through it.
HttpConnection::Response HttpConnection::reply(int status, std::string body, std::string_view contentType) const {
  Response response{static_cast<http::status>(status), version_};
  response.set(http::field::server, "zuvav-serve");
  response.set(http::field::content_type, contentType);
  response.set("Content-Security-Policy", kContentPolicy);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  response.set(http::field::cache_control, "no-store");
  response.body() = std::move(body);
  return response;
}

// The one way out for string responses. The connection stays open only if the request allowed it
// and the caller did not ask to close.
void HttpConnection::send(Response response, bool close) {
  response.keep_alive(keepAlive_ && !close);
  response.prepare_payload();
  // async_write does not copy the message; the handler's shared_ptr keeps it alive until the write
  // is over.
  auto shared = std::make_shared<Response>(std::move(response));
  stream_.expires_after(kAnswerTimeout);
  http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
    if (error) return;
    if (!shared->keep_alive()) {
      // Closes just the sending side, so the browser can still read the whole answer.
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, error);
      return;
    }
    // The next request is read after this answer is written, so there is one request at a time and
    // answers keep their order.
    self->read();
  });
}

}  // namespace serve
