// A watcher's WebSocket.
#include "watch_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <utility>

#include "game.h"
#include "host.h"

namespace serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// A watcher's silence is normal: with the pings start() turns on, only a peer that leaves them
// unanswered this long times out.
constexpr std::chrono::seconds kPeerTimeout{60};
// Nothing is read from a watcher: a small buffer is enough to see that it spoke.
constexpr std::size_t kMaxWatcherMessage = 256;
constexpr int kWatcherSendBuffer = 64 * 1024;

std::shared_ptr<const std::string> shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

// The order of the members in the class matters: executor_, sender_ and gathering_ are built from
// socket_, so it must be declared before them. Both places are held for as long as this object
// lives.
WatchConnection::WatchConnection(Host& host, beast::tcp_stream&& stream, ConnectionLimits::Place place,
                                 std::shared_ptr<void> watcherPlace, std::string playerKey, std::string viewerKey)
    : host_(host),
      socket_(std::move(stream)),
      executor_(socket_.get_executor()),
      incoming_(kMaxWatcherMessage * 2),
      sender_(socket_),
      gathering_(executor_),
      place_(std::move(place)),
      watcherPlace_(std::move(watcherPlace)),
      playerKey_(std::move(playerKey)),
      viewerKey_(std::move(viewerKey)) {}

void WatchConnection::start(http::request<http::string_body> request) {
  // What the kernel holds for a watcher stays small too: the rest waits in
  // the queue, where its bound is kept.
  boost::system::error_code ignored;
  // A refusal is ignored: the connection then works with the buffer size the system gave it.
  beast::get_lowest_layer(socket_).socket().set_option(asio::socket_base::send_buffer_size(kWatcherSendBuffer), ignored);
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.idle_timeout = kPeerTimeout;
  timeouts.keep_alive_pings = true;
  socket_.set_option(timeouts);
  socket_.read_message_max(kMaxWatcherMessage);
  // Set before the accept, because the decorator has to be there when the handshake's response is
  // made.
  socket_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "zuvav-serve"); }));
  socket_.async_accept(request, beast::bind_front_handler(&WatchConnection::accepted, shared_from_this()));
}

// After a failed handshake nothing further is started, so the handler's reference goes and nothing
// here holds the connection. Otherwise open_ is set before the host is told, so that a follow()
// that comes of it is not turned away.
void WatchConnection::accepted(beast::error_code error) {
  if (error) return;
  open_ = true;
  sender_.open(weak_from_this());
  asio::post(host_.io(), [self = shared_from_this()] { self->host_.watch(self); });
  read();
}

// Only to see the watcher go, or speak: whatever it sends ends the watching.
void WatchConnection::read() {
  // The pending read holds the connection alive. A message over kMaxWatcherMessage fails the read
  // and takes the error branch.
  socket_.async_read(incoming_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) {
      self->open_ = false;
      self->sender_.stop();
      self->leaveGame();
      return;
    }
    self->incoming_.consume(self->incoming_.size());
    self->closeNow(websocket::close_code::policy_error);
    // Reading goes on after the close is asked for, so that the end of the connection still
    // arrives as an error and clears open_. Further messages change nothing, since closeNow() acts
    // once.
    self->read();
  });
}

void WatchConnection::follow(const std::shared_ptr<Game>& game, int columns, int rows, std::string screen) {
  asio::dispatch(executor_, [self = shared_from_this(), weak = std::weak_ptr<Game>(game), columns, rows,
                             screen = std::move(screen)]() mutable {
    // The watcher may have gone before the game took it. leaveGame() then had no game_ to leave,
    // so the removal has to happen here.
    if (self->closing_ || !self->open_) {
      if (const auto left = weak.lock()) left->removeWatcher(self.get());
      return;
    }
    self->game_ = weak;
    // The size goes ahead of the screen it belongs to, as text such as "size:80 25"; screens and
    // output are binary.
    self->push("size:" + std::to_string(columns) + " " + std::to_string(rows), false);
    self->push(std::move(screen), true);
  });
}

void WatchConnection::output(std::shared_ptr<const std::string> bytes) {
  asio::post(executor_, [self = shared_from_this(), bytes = std::move(bytes)] {
    if (self->closing_ || !self->open_) return;
    // The bound covers the queue, the gathered output and the new bytes: 1,000,000 + 40,000 +
    // 8,576 is exactly 1,048,576 and still accepted; one byte more ends the watching.
    if (self->sender_.queuedBytes() + self->gathered_.size() + bytes->size() > kMaxWatcherBacklog) {
      return self->finishHere(protocol::Notice::Behind);
    }
    const bool first = self->gathered_.empty();
    self->gathered_.append(*bytes);
    // Only the first bytes of a batch start the timer. Later ones join without moving it, so
    // steady output cannot put off the sending.
    if (!first) return;
    self->gathering_.expires_after(kWatcherDelay);
    // The weak pointer lets the watcher go while the timer runs. A wait cancelled by
    // expires_after() or finishHere() comes with an error and sends nothing.
    self->gathering_.async_wait([weak = self->weak_from_this()](boost::system::error_code error) {
      if (const auto watcher = weak.lock(); watcher && !error) watcher->sendGathered();
    });
  });
}

void WatchConnection::sendGathered() {
  if (closing_ || !open_ || gathered_.empty()) return;
  // Leaves gathered_ empty, which makes the next output() start the timer again.
  push(std::exchange(gathered_, {}), true);
}

void WatchConnection::resized(int columns, int rows) {
  asio::post(executor_, [self = shared_from_this(), columns, rows] {
    if (self->closing_ || !self->open_) return;
    self->sendGathered();  // what was drawn before the resize goes first
    self->push("size:" + std::to_string(columns) + " " + std::to_string(rows), false);
  });
}

void WatchConnection::finish(protocol::Notice notice) {
  asio::dispatch(executor_, [self = shared_from_this(), notice] { self->finishHere(notice); });
}

// A watcher that fell behind has what waits dropped; any other sees the
// game to its end. Then the notice, then the close.
void WatchConnection::finishHere(protocol::Notice notice) {
  if (closing_ || !open_) return;
  if (notice == protocol::Notice::Behind) {
    sender_.dropWaiting();
    gathered_.clear();
  }
  // This must come before closeNow(): once closing_ is set, sendGathered() sends nothing.
  sendGathered();
  gathering_.cancel();
  push(protocol::noticeText(notice), false);
  closeNow(websocket::close_code::normal);
}

// The first call decides the close code. The game is left at once, while the sender still writes
// out its queue before the close.
void WatchConnection::closeNow(websocket::close_code code) {
  if (closing_) return;
  closing_ = true;
  leaveGame();
  sender_.close(code);
}

void WatchConnection::leaveGame() {
  if (const auto game = game_.lock()) game->removeWatcher(this);
  game_.reset();
}

void WatchConnection::push(std::string text, bool binary) {
  sender_.push({shared(std::move(text)), binary, {}});
}

}  // namespace serve
