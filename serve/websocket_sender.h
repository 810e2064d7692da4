// What a WebSocket connection sends: its messages in order, one write at a
// time, and the close, once asked for, after the last of them. The player's
// connection and the watcher's each hold one, on the connection's own
// executor; every write keeps its connection alive until it completes.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace serve {

class WebSocketSender {
 public:
  using Socket = boost::beast::websocket::stream<boost::beast::tcp_stream>;
  struct Message {
    std::shared_ptr<const std::string> data;
    bool binary = false;
    std::function<void()> sent;  // runs once the message has gone out
  };

  explicit WebSocketSender(Socket& socket) : socket_(socket) {}

  // The WebSocket is open: writes may begin. `owner` is the connection
  // that holds this sender.
  void open(std::weak_ptr<void> owner);
  // The peer is gone: nothing more is written.
  void stop() { open_ = false; }
  void push(Message message);
  // The close goes out after what waits now.
  void close(boost::beast::websocket::close_code code);
  // Drops what waits, but for the message being written.
  void dropWaiting();
  // The bytes waiting or being written.
  std::size_t queuedBytes() const { return queued_; }

 private:
  void write();

  Socket& socket_;
  std::weak_ptr<void> owner_;
  std::deque<Message> waiting_;
  std::size_t queued_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
};

}  // namespace serve
