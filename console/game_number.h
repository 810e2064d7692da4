// The game's numbers are single-precision. A number the game computes is
// worked out exactly (in double precision) and stored with gameNumber: a
// value beyond the largest finite single-precision number is held at that
// number, with its sign (3.402823E+38 in the files), so that the game never
// stores an infinity, which no reader of its files would accept.
#pragma once

#include <limits>

namespace console {

inline constexpr float kLargestNumber = std::numeric_limits<float>::max();

constexpr float gameNumber(double exact) {
  if (exact >= kLargestNumber) return kLargestNumber;
  if (exact <= -kLargestNumber) return -kLargestNumber;
  if (!(exact == exact)) return 0;  // no sum or product of finite numbers is undefined; kept finite all the same
  return static_cast<float>(exact);
}

}  // namespace console
