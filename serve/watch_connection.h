// A watcher's WebSocket: the game's screen and output out, nothing in. Any
// message from the browser closes it, so nothing a watcher sends can reach
// a game. What the game sends it waits in a queue of its own; a watcher
// whose queue grows past kMaxWatcherBacklog bytes is told it fell behind
// and closed, so a slow watcher slows only itself and never the game. The
// game's output is gathered for kWatcherDelay and sent as one message, so
// that watching costs the host few writes, and none in the instant the
// players' own answers go out.
// It runs on its own relay thread; the game posts to it from the game's.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "connection_limits.h"
#include "protocol.h"
#include "websocket_sender.h"

namespace serve {

class Game;
class Host;

inline constexpr std::size_t kMaxWatcherBacklog = 1 << 20;
inline constexpr std::chrono::milliseconds kWatcherDelay{20};

class WatchConnection : public std::enable_shared_from_this<WatchConnection> {
 public:
  // `watcherPlace` is its place among the host's watchers (Host::watcherPlace).
  WatchConnection(Host& host, boost::beast::tcp_stream&& stream, ConnectionLimits::Place place,
                  std::shared_ptr<void> watcherPlace, std::string playerKey, std::string viewerKey);
  void start(boost::beast::http::request<boost::beast::http::string_body> request);

  const std::string& playerKey() const { return playerKey_; }
  // The watcher's player key, empty for a visitor who has not signed in.
  const std::string& viewerKey() const { return viewerKey_; }

  // --- for the game and the host, from any thread ---
  // The game takes this watcher: `screen` paints what it shows now.
  void follow(const std::shared_ptr<Game>& game, int columns, int rows, std::string screen);
  void output(std::shared_ptr<const std::string> bytes);
  void resized(int columns, int rows);
  // Tells the watcher why, then closes.
  void finish(protocol::Notice notice);

 private:
  void accepted(boost::beast::error_code error);
  void read();
  void push(std::string text, bool binary);
  void finishHere(protocol::Notice notice);
  void closeNow(boost::beast::websocket::close_code code);
  void leaveGame();
  void sendGathered();

  Host& host_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::asio::any_io_executor executor_;
  boost::beast::flat_buffer incoming_;
  WebSocketSender sender_;
  std::string gathered_;  // output not yet in the queue
  boost::asio::steady_timer gathering_;
  ConnectionLimits::Place place_;
  std::shared_ptr<void> watcherPlace_;
  std::string playerKey_;
  std::string viewerKey_;
  std::weak_ptr<Game> game_;
  bool open_ = false;
  bool closing_ = false;
};

}  // namespace serve
