// Starting, running and ending the relay threads.
#include "relay_threads.h"

#include <algorithm>
#include <exception>
#include <string>

#include "log.h"

namespace serve {

RelayThreads::RelayThreads(std::size_t count) {
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < count; ++i) {
    // One thread runs each loop, so it needs no more than that.
    loops_.push_back(std::make_unique<boost::asio::io_context>(1));
    keepRunning_.push_back(boost::asio::make_work_guard(*loops_.back()));
  }
  for (const auto& loop : loops_) threads_.emplace_back([this, &loop = *loop] { run(loop); });
}

RelayThreads::~RelayThreads() { stop(); }

boost::asio::io_context& RelayThreads::next() {
  boost::asio::io_context& loop = *loops_[next_];
  next_ = (next_ + 1) % loops_.size();
  return loop;
}

void RelayThreads::stop() {
  keepRunning_.clear();
  for (const auto& loop : loops_) loop->stop();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// What fails in one connection's work is logged, and the loop goes on with
// everyone else's.
void RelayThreads::run(boost::asio::io_context& loop) {
  for (;;) {
    try {
      loop.run();
      return;
    } catch (const std::exception& error) {
      logLine(std::string("a connection's work failed: ") + error.what());
    }
  }
}

}  // namespace serve
