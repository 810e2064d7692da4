// How many sign-in attempts a name and an address get, on the web page and
// over ssh alike: a name 10 in 10 minutes (a right one clears them on the
// web), an address 30.
#pragma once

#include <chrono>

namespace serve {

inline constexpr int kTriesPerName = 10;
inline constexpr int kTriesPerAddress = 30;
inline constexpr std::chrono::seconds kTriesWindow{10 * 60};

}  // namespace serve
