// The 24-bit generator and its clock reseeding.
#include "random.h"

#include <bit>

namespace console {

// Draws and reseeding change the same state_, so their order decides the sequence.
void Lcg24::reseed(float secondsSinceMidnight) {
  const auto pattern = std::bit_cast<std::uint64_t>(static_cast<double>(secondsSinceMidnight));
  const auto high = static_cast<std::uint32_t>(pattern >> 32);
  // For 1.0 high is 0x3FF00000, so mixed is 0x3FF0.
  const std::uint32_t mixed = (high >> 16) ^ (high & 0xFFFFu);
  state_ = (mixed << 8) | (state_ & 0xFFu);
}

double Lcg24::next() {
  // The product can need 48 bits, hence the 64-bit step.
  state_ = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(state_) * kMultiplier + kIncrement) % kModulus);
  return static_cast<double>(state_) / kModulus;
}

}  // namespace console
