// A player's WebSocket: keys and sizes in, the game's screen out, and the
// host's notices. It reads one message at a time of at most
// kMaxMessageBytes; anything a page of ours never sends (a binary message,
// an unknown kind, a bad size) closes it. No key for the idle timeout
// closes it too. Closing it, or the player closing the tab, hangs its game
// up.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connection_limits.h"
#include "protocol.h"
#include "websocket_sender.h"

namespace serve {

class Game;
class Host;

class PlayConnection : public std::enable_shared_from_this<PlayConnection> {
 public:
  PlayConnection(Host& host, boost::beast::tcp_stream&& stream, ConnectionLimits::Place place, std::string playerKey,
                 std::string address);

  // Completes the WebSocket opening that the request asked for.
  void start(boost::beast::http::request<boost::beast::http::string_body> request);

  // --- for the host, from any thread ---
  const std::string& playerKey() const { return playerKey_; }
  const std::string& address() const { return address_; }
  const boost::asio::any_io_executor& executor() const { return executor_; }
  // The terminal's size the browser last asked for (80 x 25 until it says).
  std::pair<int, int> size() const { return {columns_.load(), rows_.load()}; }
  // The game's output goes to this connection, and its keys to the game.
  void attach(const std::shared_ptr<Game>& game);
  void notice(protocol::Notice notice);
  // Tells the player why, then closes; the game is left to the host.
  void finish(protocol::Notice notice);

  // --- for the game, on the relay thread ---
  // Game output; `sent` runs once it has gone out.
  void sendOutput(std::string bytes, std::function<void()> sent);
  void keysTaken();
  // How many watch the game now.
  void watchers(int count);

 private:
  void accepted(boost::beast::error_code error);
  void attachHere(const std::shared_ptr<Game>& game);
  void noticeHere(protocol::Notice notice);
  void finishHere(protocol::Notice notice);
  void read();
  void received(boost::beast::error_code error, std::size_t size);
  void handle(std::string_view text);
  void closeNow(boost::beast::websocket::close_code code);
  void leaveHost();
  void restartIdleTimer();

  Host& host_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::asio::any_io_executor executor_;
  boost::beast::flat_buffer incoming_;
  WebSocketSender sender_;
  boost::asio::steady_timer idle_;
  std::string playerKey_;
  std::string address_;
  std::weak_ptr<Game> game_;
  ConnectionLimits::Place place_;
  std::atomic<int> columns_{80};
  std::atomic<int> rows_{25};
  bool open_ = false;
  bool readPaused_ = false;
  bool reading_ = false;
  bool closing_ = false;
  bool left_ = false;
};

}  // namespace serve
