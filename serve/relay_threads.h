// The threads that carry the players' connections and games: as many
// event loops as the machine has cores, each run by a thread of its own.
// Each connection is given to the next loop in turn, and a game lives on
// its connection's loop, so a key goes from the WebSocket to the game's
// terminal, and the game's output back, without leaving that thread; keys
// that arrive together are answered on every core at once.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace serve {

class RelayThreads {
 public:
  // `count` 0: one per core.
  explicit RelayThreads(std::size_t count);
  ~RelayThreads();
  RelayThreads(const RelayThreads&) = delete;
  RelayThreads& operator=(const RelayThreads&) = delete;

  // The loop for a new connection. Called on the host's thread only.
  boost::asio::io_context& next();
  // Ends the loops and waits for their threads; work not yet done is left
  // to be let go of with the loops.
  void stop();
  std::size_t size() const { return loops_.size(); }

 private:
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  void run(boost::asio::io_context& loop);

  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<WorkGuard> keepRunning_;
  std::vector<std::thread> threads_;
  std::size_t next_ = 0;
};

}  // namespace serve
