// A player's WebSocket.
#include "play_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "game.h"
#include "host.h"

namespace serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// A peer that stops answering pings is dropped after this long.
constexpr std::chrono::seconds kPeerTimeout{60};

}  // namespace

// Members are built in the order the class declares them: socket_ must come before executor_,
// which is taken from it, and executor_ before idle_, which runs on it.
PlayConnection::PlayConnection(Host& host, beast::tcp_stream&& stream, ConnectionLimits::Place place,
                               std::string playerKey, std::string address)
    : host_(host),
      socket_(std::move(stream)),
      executor_(socket_.get_executor()),
      incoming_(kMaxMessageBytes * 2),
      sender_(socket_),
      idle_(executor_),
      playerKey_(std::move(playerKey)),
      address_(std::move(address)),
      place_(std::move(place)) {}

void PlayConnection::start(http::request<http::string_body> request) {
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.idle_timeout = kPeerTimeout;
  // With pings on, a silent connection is pinged halfway through the timeout, after 30 of the 60
  // seconds, so a living peer stays connected without typing. The limit on time without keys is
  // kept separately by idle_.
  timeouts.keep_alive_pings = true;
  socket_.set_option(timeouts);
  socket_.read_message_max(kMaxMessageBytes);
  // The decorator has to be set before async_accept, which builds the response it changes.
  socket_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "zuvav-serve"); }));
  socket_.async_accept(request, beast::bind_front_handler(&PlayConnection::accepted, shared_from_this()));
}

// A failed opening returns before join, so the host has nothing to undo; the connection goes once
// its last shared pointer does.
void PlayConnection::accepted(beast::error_code error) {
  if (error) return;
  open_ = true;
  sender_.open(weak_from_this());
  restartIdleTimer();
  // Posted after open_ is set, because attachHere ignores a game for a connection that is not
  // open, and before read(), so that a leave caused by a failing read is queued behind this join.
  asio::post(host_.io(), [self = shared_from_this()] { self->host_.join(self); });
  read();
}

void PlayConnection::attach(const std::shared_ptr<Game>& game) {
  asio::dispatch(executor_, [self = shared_from_this(), game] { self->attachHere(game); });
}

// A size that arrived before there was a game was only stored in columns_ and rows_; passing it on
// here gives the game the browser's size from the start. Only a weak pointer to the game is kept,
// so the connection does not keep it alive.
void PlayConnection::attachHere(const std::shared_ptr<Game>& game) {
  if (closing_ || !open_) return;  // the host hangs the game up once it hears of the close
  game_ = game;
  game->attach(weak_from_this());
  game->resize(columns_, rows_);
}

// Starts a read only when none is pending, since a WebSocket stream allows one at a time. It can
// be called freely: received() calls it after each handled message, and keysTaken() when a pause
// ends.
void PlayConnection::read() {
  if (reading_ || readPaused_ || !open_) return;
  reading_ = true;
  socket_.async_read(incoming_, beast::bind_front_handler(&PlayConnection::received, shared_from_this()));
}

void PlayConnection::received(beast::error_code error, std::size_t) {
  reading_ = false;
  if (error) {
    // The tab closed, the peer went away, or a frame broke the rules
    // (too large, bad UTF-8, a protocol error): the game is hung up.
    open_ = false;
    sender_.stop();
    idle_.cancel();
    // Does nothing when closeNow() has already given up the seat.
    leaveHost();
    return;
  }
  // Messages that arrive once closing has begun are thrown away, but reading goes on so that the
  // peer's close frame or a lost connection reaches the error branch above.
  if (closing_) {
    incoming_.consume(incoming_.size());
    return read();
  }
  if (!socket_.got_text()) return closeNow(websocket::close_code::bad_payload);
  // The text is copied out before the buffer is emptied, because the parsed Keys are only a view
  // into it and must stay valid until handle() returns.
  const std::string message = beast::buffers_to_string(incoming_.data());
  incoming_.consume(incoming_.size());
  handle(message);
  read();
}

void PlayConnection::handle(std::string_view text) {
  const protocol::Message message = protocol::parse(text);
  if (const auto* keys = std::get_if<protocol::Keys>(&message)) {
    restartIdleTimer();
    // When sendKeys returns false, the read() that follows in received() does nothing, so no more
    // keys are taken from the browser until the game calls keysTaken(). Keys typed before a game
    // is attached are dropped.
    if (const auto game = game_.lock(); game && !game->sendKeys(keys->bytes)) readPaused_ = true;
    return;
  }
  if (const auto* size = std::get_if<protocol::Resize>(&message)) {
    // The size is stored even without a game, for attachHere and size(). A resize does not restart
    // the idle timer; only keys do.
    columns_ = size->columns;
    rows_ = size->rows;
    if (const auto game = game_.lock()) game->resize(size->columns, size->rows);
    return;
  }
  closeNow(websocket::close_code::policy_error);
}

// Touches the flags directly, without a dispatch, so it must run where the connection's own
// handlers run.
void PlayConnection::keysTaken() {
  readPaused_ = false;
  read();
}

// Setting a new expiry cancels the wait before it, whose handler then gets an error and returns;
// only the latest wait can end the game. The weak pointer keeps a pending timer from holding a
// dead connection in memory.
void PlayConnection::restartIdleTimer() {
  idle_.expires_after(host_.settings().idleTimeout);
  idle_.async_wait([weak = weak_from_this()](boost::system::error_code error) {
    if (error) return;
    if (const auto self = weak.lock()) self->finishHere(protocol::Notice::Idle);
  });
}

// Once closing has begun the output is dropped, and `sent` is then not called.
void PlayConnection::sendOutput(std::string bytes, std::function<void()> sent) {
  if (closing_ || !open_) return;
  sender_.push({std::make_shared<const std::string>(std::move(bytes)), true, std::move(sent)});
}

void PlayConnection::watchers(int count) {
  if (closing_ || !open_) return;
  sender_.push({std::make_shared<const std::string>(protocol::watchersText(count)), false, {}});
}

void PlayConnection::notice(protocol::Notice notice) {
  asio::dispatch(executor_, [self = shared_from_this(), notice] { self->noticeHere(notice); });
}

void PlayConnection::noticeHere(protocol::Notice notice) {
  if (closing_ || !open_) return;
  sender_.push({std::make_shared<const std::string>(protocol::noticeText(notice)), false, {}});
}

void PlayConnection::finish(protocol::Notice notice) {
  asio::dispatch(executor_, [self = shared_from_this(), notice] { self->finishHere(notice); });
}

// The notice has to be queued before closeNow(), because noticeHere refuses once closing_ is set.
// When two reasons to finish meet, such as idleness and a shutdown, the first one is told and the
// second ignored.
void PlayConnection::finishHere(protocol::Notice notice) {
  if (closing_) return;
  noticeHere(notice);
  closeNow(websocket::close_code::normal);
}

void PlayConnection::closeNow(websocket::close_code code) {
  if (closing_) return;
  const auto self = shared_from_this();  // leaving the seat may drop the host's hold on this
  closing_ = true;
  idle_.cancel();
  game_.reset();
  leaveHost();
  sender_.close(code);
}

// Both closeNow() and a failed read come here, often one after the other for the same connection;
// left_ makes sure that the host hears of it once. The posted handler holds a shared pointer, so
// the reference given to leave() stays valid.
void PlayConnection::leaveHost() {
  if (left_) return;
  left_ = true;
  asio::post(host_.io(), [self = shared_from_this()] { self->host_.leave(*self); });
}

}  // namespace serve
