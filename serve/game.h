// A running game seen from the host: its terminal's output goes to the
// player's connection one piece at a time (the next is read only once the
// last is sent, so a slow browser slows only its own game), keys go in with
// a bounded queue, and resizes are passed on at most every 50 ms, the last
// one always, and always before the keys that came after it. It lives on
// its connection's relay thread; the host's calls are passed there.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game_process.h"

namespace serve {

class PlayConnection;

class Game : public std::enable_shared_from_this<Game> {
 public:
  static constexpr std::chrono::milliseconds kResizeInterval{50};

  // On the connection's thread: `executor` is its.
  Game(const boost::asio::any_io_executor& executor, StartedGame started, std::chrono::seconds hangUpGrace);
  ~Game();

  // --- for the connection, on its thread ---
  // Starts passing the game's output to the connection.
  void attach(const std::weak_ptr<PlayConnection>& owner);
  // Queues keys for the game. False when the queue is full: the connection
  // reads no more until keysTaken() is called.
  bool sendKeys(std::string_view keys);
  void resize(int columns, int rows);

  // --- for the host, from any thread ---
  // Hangs the game up: closes its terminal and signals SIGHUP; kills it
  // if it has not ended after the grace.
  void hangUp();
  // The launcher has ended (from SIGCHLD) with this wait status.
  void ended(int status);

  pid_t pid() const { return pid_; }
  bool hungUp() const { return hungUp_; }
  bool hasEnded() const { return ended_; }

 private:
  void hangUpHere();
  void endedHere();
  // Output goes nowhere from now on (the game is being put away).
  void detach();
  void readOutput();
  void writeKeys();
  void applySize();
  void closeTerminal();

  boost::asio::posix::stream_descriptor terminal_;
  boost::asio::steady_timer resizeTimer_;
  boost::asio::steady_timer killTimer_;
  pid_t pid_;
  std::chrono::seconds grace_;
  std::weak_ptr<PlayConnection> owner_;
  std::array<char, 16 * 1024> output_{};
  std::string pendingKeys_;
  std::string writingKeys_;
  bool writing_ = false;
  bool readerWaits_ = false;  // the connection stopped reading for a full queue
  std::optional<std::pair<int, int>> wantedSize_;
  std::chrono::steady_clock::time_point lastResize_{};
  std::atomic<bool> hungUp_ = false;
  std::atomic<bool> ended_ = false;
};

}  // namespace serve
