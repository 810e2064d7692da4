// A running game seen from the host: its terminal's output goes to the
// player's connection one piece at a time (the next is read only once the
// last is sent, so a slow browser slows only its own game), keys go in with
// a bounded queue, and resizes are passed on at most every 50 ms, the last
// one always, and always before the keys that came after it. Each piece of
// output also goes into the host's copy of the screen (ScreenKeeper), the
// game's recording and the queues of its watchers, and before it the
// player's hall of fame is looked at (FameWatch). It lives on its
// connection's relay thread; the host's calls are passed there.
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
#include <vector>

#include "fame_watch.h"
#include "game_process.h"
#include "protocol.h"
#include "recording.h"
#include "screen_keeper.h"

namespace serve {

class PlayConnection;
class WatchConnection;

inline constexpr std::size_t kMaxWatchersPerGame = 16;

// A record the game added to the hall of fame, with the screen it ended on.
struct FameSighting {
  std::vector<std::string> lines;   // the new lines of SCORES.DAT
  std::vector<std::string> screen;  // the rows of the screen the record was written under
  std::string recording;            // the recording's file, empty when there is none
  double seconds = 0;               // when in the recording
};

// What the host gives a game besides its process.
struct GameSetup {
  StartedGame started;
  std::chrono::seconds hangUpGrace{10};
  int columns = 80;
  int rows = 25;
  std::filesystem::path folder;          // the player's game folder, for its hall of fame
  std::unique_ptr<Recording> recording;  // none when it could not be made
  // On the game's thread, for each record seen.
  std::function<void(FameSighting)> recordsSeen;
};

class Game : public std::enable_shared_from_this<Game> {
 public:
  static constexpr std::chrono::milliseconds kResizeInterval{50};

  // On the connection's thread: `executor` is its.
  Game(const boost::asio::any_io_executor& executor, GameSetup setup);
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
  // A watcher joins: it gets the screen as it is and then the output, or
  // is told why not.
  void addWatcher(const std::shared_ptr<WatchConnection>& watcher);
  void removeWatcher(const WatchConnection* watcher);
  // Every watcher is sent away with this notice (the player refused them).
  void sendWatchersAway(protocol::Notice notice);

  int watcherCount() const { return watcherCount_; }
  // When the player last pressed a key (the game's start before the first).
  TimePoint lastKey() const { return TimePoint(TimePoint::duration(lastKey_.load())); }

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
  // The piece of output goes to the screen, the recording and the watchers.
  void passOn(std::string_view bytes);
  void lookForRecords();
  // The game is put away: its recording ends, its watchers are told.
  void closeViews();
  void tellOwnerWatchers();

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
  ScreenKeeper screen_;
  std::unique_ptr<Recording> recording_;
  FameWatch fame_;
  std::function<void(FameSighting)> recordsSeen_;
  std::vector<std::shared_ptr<WatchConnection>> watchers_;
  std::atomic<int> watcherCount_ = 0;
  std::atomic<TimePoint::rep> lastKey_;
  bool viewsClosed_ = false;
};

}  // namespace serve
