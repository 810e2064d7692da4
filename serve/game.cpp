// Moving bytes between a game's terminal and its player.
#include "game.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <csignal>

#include "host.h"
#include "play_connection.h"
#include "watch_connection.h"

namespace serve {

namespace asio = boost::asio;

// Joins a game's terminal to its player, its recording and its watchers. Output goes to the owner
// first, whose finished write starts the next read, so a slow player slows the game; passOn then
// feeds the other views. Keys gather in pendingKeys_ and are written one batch at a time. hangUp,
// ended and the watcher calls post their work to the terminal's executor; the other methods touch
// the same state directly and belong on that executor.
Game::Game(const asio::any_io_executor& executor, GameSetup setup)
    : terminal_(executor, setup.started.terminal),
      resizeTimer_(executor),
      killTimer_(executor),
      pid_(setup.started.pid),
      grace_(setup.hangUpGrace),
      screen_(setup.columns, setup.rows),
      recording_(std::move(setup.recording)),
      fame_(setup.folder),
      recordsSeen_(std::move(setup.recordsSeen)),
      lastKey_(std::chrono::steady_clock::now().time_since_epoch().count()) {}

Game::~Game() { closeTerminal(); }

// Starts the read loop, which then renews itself. Call it once: a second loop would read into the
// same output_ buffer.
void Game::attach(const std::weak_ptr<PlayConnection>& owner) {
  owner_ = owner;
  readOutput();
}

void Game::detach() { owner_.reset(); }

void Game::readOutput() {
  if (!terminal_.is_open()) return;
  terminal_.async_read_some(asio::buffer(output_), [self = shared_from_this()](boost::system::error_code error,
                                                                              std::size_t size) {
    // EIO: every process of the game has let go of its terminal.
    if (error) return;
    const std::string_view bytes(self->output_.data(), size);
    const std::shared_ptr<PlayConnection> owner = self->owner_.lock();
    // The player's first: its write starts at once, and the host's copy,
    // the recording and the watchers follow.
    if (owner) {
      // The bytes are copied because output_ is used again by the next read. The callback holds
      // the game weakly, so a waiting write does not keep it alive.
      owner->sendOutput(std::string(bytes), [weak = std::weak_ptr<Game>(self)] {
        if (const auto game = weak.lock()) game->readOutput();
      });
    }
    self->passOn(bytes);
    // With no owner there is no write to wait for. This comes after passOn because bytes is a view
    // of output_, which the next read overwrites.
    if (!owner) self->readOutput();
  });
}

void Game::passOn(std::string_view bytes) {
  lookForRecords();
  screen_.write(bytes);
  if (recording_) recording_->output(bytes, std::chrono::steady_clock::now());
  if (watchers_.empty()) return;
  // One copy is shared by all the watchers, and none is made when nobody watches.
  const auto shared = std::make_shared<const std::string>(bytes);
  for (const auto& watcher : watchers_) watcher->output(shared);
}

// Before the output that follows a record is on the screen: the screen is
// the one the record was written under (or, between two programs, the one
// the last program left).
void Game::lookForRecords() {
  std::vector<std::string> lines = fame_.newLines();
  if (lines.empty() || !recordsSeen_) return;
  const auto now = std::chrono::steady_clock::now();
  recordsSeen_({std::move(lines), screen_.lastProgramScreen(), recording_ ? recording_->fileName() : std::string(),
                recording_ ? recording_->secondsAt(now) : 0.0});
}

bool Game::sendKeys(std::string_view keys) {
  // Keys for a finished game are dropped, and true is returned so that the caller does not wait
  // for a keysTaken.
  if (hungUp_ || ended_) return true;
  lastKey_ = std::chrono::steady_clock::now().time_since_epoch().count();
  // A size held back by the resize interval goes first: keys typed after a
  // resize are meant for the resized screen (a too-small one drops them).
  if (wantedSize_) {
    resizeTimer_.cancel();
    applySize();
  }
  pendingKeys_.append(keys);
  writeKeys();
  // Checked after writeKeys, which empties pendingKeys_ when no write is under way. False means
  // the keys were accepted, but the caller should wait for keysTaken before sending more.
  if (pendingKeys_.size() >= kMaxPendingKeys) {
    readerWaits_ = true;
    return false;
  }
  return true;
}

void Game::writeKeys() {
  if (writing_ || pendingKeys_.empty() || !terminal_.is_open()) return;
  writing_ = true;
  // async_write reads from writingKeys_ until it completes, so keys arriving meanwhile go to
  // pendingKeys_ and form the next batch.
  writingKeys_.swap(pendingKeys_);
  pendingKeys_.clear();
  asio::async_write(terminal_, asio::buffer(writingKeys_),
                    [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                      self->writing_ = false;
                      self->writingKeys_.clear();
                      if (error) return;
                      self->writeKeys();
                      if (self->readerWaits_ && self->pendingKeys_.size() < kMaxPendingKeys) {
                        self->readerWaits_ = false;
                        if (const auto owner = self->owner_.lock()) owner->keysTaken();
                      }
                    });
}

void Game::resize(int columns, int rows) {
  // Only the latest size is kept: of three resizes within one interval after an applied one, just
  // the last takes effect, when the interval ends. Setting the timer again cancels the earlier
  // wait.
  wantedSize_ = std::make_pair(columns, rows);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastResize_ >= kResizeInterval) {
    applySize();
    return;
  }
  resizeTimer_.expires_at(lastResize_ + kResizeInterval);
  resizeTimer_.async_wait([weak = std::weak_ptr<Game>(shared_from_this())](boost::system::error_code error) {
    if (error) return;
    if (const auto game = weak.lock()) game->applySize();
  });
}

void Game::applySize() {
  // A timer handler already queued cannot be cancelled and may run after sendKeys has applied the
  // size; wantedSize_ is then empty and nothing happens.
  if (!wantedSize_ || !terminal_.is_open()) return;
  const auto [columns, rows] = *wantedSize_;
  resizeTerminal(terminal_.native_handle(), columns, rows);
  if (columns != screen_.columns() || rows != screen_.rows()) {
    screen_.resize(columns, rows);
    if (recording_) recording_->resize(columns, rows, std::chrono::steady_clock::now());
    for (const auto& watcher : watchers_) watcher->resized(columns, rows);
  }
  wantedSize_.reset();
  lastResize_ = std::chrono::steady_clock::now();
}

void Game::closeTerminal() {
  boost::system::error_code ignored;
  resizeTimer_.cancel();
  if (terminal_.is_open()) terminal_.close(ignored);
}

void Game::hangUp() {
  // exchange lets only the first call through, and sets the flag at once so that sendKeys drops
  // keys before the posted part runs.
  if (ended_ || hungUp_.exchange(true)) return;
  asio::post(terminal_.get_executor(), [self = shared_from_this()] { self->hangUpHere(); });
}

void Game::hangUpHere() {
  detach();
  closeTerminal();
  closeViews();
  if (ended_) return;  // reaped meanwhile: its number may be another's soon
  signalGame(pid_, SIGHUP);
  // A game that outlives grace_ after SIGHUP gets SIGKILL, unless endedHere cancels the timer or
  // ended_ is set first.
  killTimer_.expires_after(grace_);
  killTimer_.async_wait([weak = std::weak_ptr<Game>(shared_from_this())](boost::system::error_code error) {
    if (error) return;
    const auto game = weak.lock();
    if (game && !game->ended_) signalGame(game->pid_, SIGKILL);
  });
}

void Game::ended(int) {
  // Set before posting, so that a hangUpHere or kill timer running ahead of endedHere does not
  // signal a process number that may have been reused.
  ended_ = true;
  asio::post(terminal_.get_executor(), [self = shared_from_this()] { self->endedHere(); });
}

void Game::endedHere() {
  killTimer_.cancel();
  detach();
  closeTerminal();
  // The launcher's last writes are done: a record made just before its end is seen now.
  lookForRecords();
  closeViews();
}

void Game::closeViews() {
  // Both hangUpHere and endedHere come here; the flag keeps the recording from being finished
  // twice.
  if (viewsClosed_) return;
  viewsClosed_ = true;
  if (recording_) recording_->finish(std::chrono::steady_clock::now());
  for (const auto& watcher : watchers_) watcher->finish(protocol::Notice::Over);
  watchers_.clear();
  watcherCount_ = 0;
}

// --- Watchers ---

void Game::addWatcher(const std::shared_ptr<WatchConnection>& watcher) {
  asio::post(terminal_.get_executor(), [self = shared_from_this(), watcher] {
    // Tested inside the posted handler, since the game may end between the call and its turn.
    if (self->viewsClosed_ || self->hungUp_ || self->ended_) return watcher->finish(protocol::Notice::Over);
    if (self->watchers_.size() >= kMaxWatchersPerGame) return watcher->finish(protocol::Notice::Crowded);
    self->watchers_.push_back(watcher);
    self->watcherCount_ = static_cast<int>(self->watchers_.size());
    // The watcher joins the list and gets the painted screen in the same handler, so later output
    // continues from that picture.
    watcher->follow(self, self->screen_.columns(), self->screen_.rows(), self->screen_.paint());
    self->tellOwnerWatchers();
  });
}

void Game::removeWatcher(const WatchConnection* watcher) {
  // The raw pointer is only compared, never followed, so the watcher may be gone by the time this
  // runs.
  asio::post(terminal_.get_executor(), [self = shared_from_this(), watcher] {
    const std::size_t before = self->watchers_.size();
    std::erase_if(self->watchers_, [&](const auto& w) { return w.get() == watcher; });
    // A watcher already dropped by closeViews or sendWatchersAway is not found, and the owner is
    // not told again.
    if (self->watchers_.size() == before) return;
    self->watcherCount_ = static_cast<int>(self->watchers_.size());
    self->tellOwnerWatchers();
  });
}

void Game::sendWatchersAway(protocol::Notice notice) {
  asio::post(terminal_.get_executor(), [self = shared_from_this(), notice] {
    if (self->watchers_.empty()) return;
    for (const auto& watcher : self->watchers_) watcher->finish(notice);
    self->watchers_.clear();
    self->watcherCount_ = 0;
    self->tellOwnerWatchers();
  });
}

void Game::tellOwnerWatchers() {
  if (const auto owner = owner_.lock()) owner->watchers(watcherCount_);
}

}  // namespace serve
