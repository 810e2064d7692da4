// Moving bytes between a game's terminal and its player.
#include "game.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <csignal>

#include "host.h"
#include "play_connection.h"

namespace serve {

namespace asio = boost::asio;

Game::Game(const asio::any_io_executor& executor, StartedGame started, std::chrono::seconds hangUpGrace)
    : terminal_(executor, started.terminal),
      resizeTimer_(executor),
      killTimer_(executor),
      pid_(started.pid),
      grace_(hangUpGrace) {}

Game::~Game() { closeTerminal(); }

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
    const std::shared_ptr<PlayConnection> owner = self->owner_.lock();
    if (!owner) {
      self->readOutput();
      return;
    }
    owner->sendOutput(std::string(self->output_.data(), size), [weak = std::weak_ptr<Game>(self)] {
      if (const auto game = weak.lock()) game->readOutput();
    });
  });
}

bool Game::sendKeys(std::string_view keys) {
  if (hungUp_ || ended_) return true;
  // A size held back by the resize interval goes first: keys typed after a
  // resize are meant for the resized screen (a too-small one drops them).
  if (wantedSize_) {
    resizeTimer_.cancel();
    applySize();
  }
  pendingKeys_.append(keys);
  writeKeys();
  if (pendingKeys_.size() >= kMaxPendingKeys) {
    readerWaits_ = true;
    return false;
  }
  return true;
}

void Game::writeKeys() {
  if (writing_ || pendingKeys_.empty() || !terminal_.is_open()) return;
  writing_ = true;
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
  if (!wantedSize_ || !terminal_.is_open()) return;
  resizeTerminal(terminal_.native_handle(), wantedSize_->first, wantedSize_->second);
  wantedSize_.reset();
  lastResize_ = std::chrono::steady_clock::now();
}

void Game::closeTerminal() {
  boost::system::error_code ignored;
  resizeTimer_.cancel();
  if (terminal_.is_open()) terminal_.close(ignored);
}

void Game::hangUp() {
  if (ended_ || hungUp_.exchange(true)) return;
  asio::post(terminal_.get_executor(), [self = shared_from_this()] { self->hangUpHere(); });
}

void Game::hangUpHere() {
  detach();
  closeTerminal();
  if (ended_) return;  // reaped meanwhile: its number may be another's soon
  signalGame(pid_, SIGHUP);
  killTimer_.expires_after(grace_);
  killTimer_.async_wait([weak = std::weak_ptr<Game>(shared_from_this())](boost::system::error_code error) {
    if (error) return;
    const auto game = weak.lock();
    if (game && !game->ended_) signalGame(game->pid_, SIGKILL);
  });
}

void Game::ended(int) {
  ended_ = true;
  asio::post(terminal_.get_executor(), [self = shared_from_this()] { self->endedHere(); });
}

void Game::endedHere() {
  killTimer_.cancel();
  detach();
  closeTerminal();
}

}  // namespace serve
