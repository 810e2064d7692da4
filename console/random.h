// The game's random numbers: a 24-bit linear congruential generator, reseeded
// from the time of day. Every roll of the game goes through a RandomSource so
// that tests can script the draws.
#pragma once

#include <cstdint>

namespace console {

// Where draws come from. The game calls reseed before encounter rolls and
// next for every draw.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Mixes the time of day (seconds since midnight, with hundredths) into the state.
  virtual void reseed(float secondsSinceMidnight) = 0;
  // The next value, uniform in [0, 1) with a resolution of 2^-24.
  virtual double next() = 0;
};

// The generator itself: state' = (state * 0xFD43FD + 0xC39EC3) mod 2^24,
// draw = state' / 2^24.
class Lcg24 final : public RandomSource {
 public:
  static constexpr std::uint32_t kStartState = 0x050000;
  static constexpr std::uint32_t kMultiplier = 0xFD43FD;
  static constexpr std::uint32_t kIncrement = 0xC39EC3;
  static constexpr std::uint32_t kModulus = 1u << 24;

  // Reseeding puts the XOR of the two 16-bit words of the upper half of the
  // clock reading's double-precision pattern into bits 8 to 23; bits 0 to 7,
  // which every draw advances, are kept, so two reseedings at the same
  // reading still lead to different draws.
  void reseed(float secondsSinceMidnight) override;
  double next() override;

  std::uint32_t state() const { return state_; }
  void setState(std::uint32_t state) { state_ = state & (kModulus - 1); }

 private:
  std::uint32_t state_ = kStartState;
};

}  // namespace console
