// A source of draws that hands out the values a test lists, and counts them.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/random.h"

namespace testing_support {

// The largest value below 1 that the game's generator can return.
inline constexpr double kLargestDraw = 1.0 - 1.0 / 16777216.0;

class ScriptedDraws final : public console::RandomSource {
 public:
  explicit ScriptedDraws(std::vector<double> draws = {}, double then = -1)
      : draws_(draws.begin(), draws.end()), then_(then) {}

  // Draws after the listed ones give `then`; a negative `then` makes running
  // out an error, so that a test notices a draw it did not expect.
  void push(double draw) { draws_.push_back(draw); }
  void setThen(double then) { then_ = then; }

  void reseed(float secondsSinceMidnight) override {
    ++reseeds_;
    lastSeed_ = secondsSinceMidnight;
  }
  double next() override {
    ++taken_;
    if (!draws_.empty()) {
      const double draw = draws_.front();
      draws_.pop_front();
      return draw;
    }
    if (then_ < 0) throw std::logic_error("an unexpected random draw");
    return then_;
  }

  std::size_t taken() const { return taken_; }
  std::size_t reseeds() const { return reseeds_; }
  std::size_t left() const { return draws_.size(); }
  float lastSeed() const { return lastSeed_; }

 private:
  std::deque<double> draws_;
  double then_;
  std::size_t taken_ = 0;
  std::size_t reseeds_ = 0;
  float lastSeed_ = 0;
};

// The draw that makes floor(r × range + 1) come out as `roll` (1 … range).
inline double drawForRoll(int roll, int range) { return (roll - 1 + 0.5) / range; }

}  // namespace testing_support
