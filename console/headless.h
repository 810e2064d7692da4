// The headless front end: scripted keys, a clock that reads what the test
// sets, and plain output kept as text. Tests drive whole programs with it and
// read the screen model.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "backend.h"

namespace console {

class Headless final : public Backend {
 public:
  explicit Headless(std::string_view keys = {}) { pushKeys(keys); }

  // Keys the program will read, in order. When they run out, readKey throws
  // InputClosed, as the real terminal does at the end of its input.
  void pushKeys(std::string_view keys);
  void pushKey(int key) { keys_.push_back(key); }
  std::size_t keysLeft() const { return keys_.size(); }
  std::size_t keysRead() const { return keysRead_; }

  // The time of day the clock reads, in seconds since midnight.
  void setClock(float seconds) { clock_ = seconds; }
  // Called at every key wait with the screen as the player would see it.
  void onKeyWait(std::function<void(const Screen&)> hook) { onKeyWait_ = std::move(hook); }

  // What was written before the program took the screen.
  const std::string& plainOutput() const { return plain_; }
  // Whether the program holds the screen now, and how often it took it.
  bool screenTaken() const { return taken_; }
  int takes() const { return takes_; }

  void writePlain(std::string_view utf8, bool lineEnd) override;
  void takeScreen() override {
    if (!taken_) ++takes_;
    taken_ = true;
  }
  void present(const Screen&) override {}
  int readKey(const Screen& screen) override;
  float secondsSinceMidnight() override { return clock_; }
  void releaseScreen() override { taken_ = false; }

 private:
  std::deque<int> keys_;
  std::size_t keysRead_ = 0;
  float clock_ = 0;
  std::function<void(const Screen&)> onKeyWait_;
  std::string plain_;
  bool taken_ = false;
  int takes_ = 0;
};

}  // namespace console
