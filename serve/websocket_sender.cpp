// A WebSocket connection's messages out, one write at a time, then its close.
#include "websocket_sender.h"

#include <boost/asio/buffer.hpp>
#include <utility>

namespace serve {

namespace beast = boost::beast;

// Messages pushed before this have waited in the queue and start going out now. The owner is held
// weakly because it contains this sender: a shared pointer would keep it alive for good.
void WebSocketSender::open(std::weak_ptr<void> owner) {
  owner_ = std::move(owner);
  open_ = true;
  write();
}

void WebSocketSender::push(Message message) {
  queued_ += message.data->size();
  waiting_.push_back(std::move(message));
  write();
}

void WebSocketSender::close(beast::websocket::close_code code) {
  if (closing_) return;
  closing_ = true;
  closeCode_ = code;
  write();
}

// Drops from the back, because the message being written is at the front: its bytes are in use,
// and the write's handler pops it.
void WebSocketSender::dropWaiting() {
  while (waiting_.size() > (writing_ ? 1u : 0u)) {
    queued_ -= waiting_.back().data->size();
    waiting_.pop_back();
  }
}

void WebSocketSender::write() {
  if (writing_ || !open_) return;
  const std::shared_ptr<void> owner = owner_.lock();
  if (!owner) return;
  if (waiting_.empty()) {
    if (closing_ && !closeSent_) {
      closeSent_ = true;
      // Stays set during the close, so no write can start beside it.
      writing_ = true;
      socket_.async_close(closeCode_, [this, owner](beast::error_code) { writing_ = false; });
    }
    return;
  }
  writing_ = true;
  socket_.binary(waiting_.front().binary);
  socket_.async_write(boost::asio::buffer(*waiting_.front().data), [this, owner](beast::error_code error, std::size_t) {
    writing_ = false;
    queued_ -= waiting_.front().data->size();
    // Taken out first, since pop_front() destroys the message.
    std::function<void()> sent = std::move(waiting_.front().sent);
    waiting_.pop_front();
    if (error) {
      waiting_.clear();
      queued_ = 0;
      return;
    }
    if (sent) sent();
    write();
  });
}

}  // namespace serve
