// The screens a player saw: a copy of the screen at every key wait, in order.
#pragma once

#include <cstddef>
#include <vector>

#include "console/headless.h"
#include "console/screen.h"

namespace testing_support {

struct KeyWaits {
  explicit KeyWaits(console::Headless& keys) {
    keys.onKeyWait([this](const console::Screen& screen) { screens.push_back(screen); });
  }
  const console::Screen& at(std::size_t wait) const { return screens.at(wait); }
  std::vector<console::Screen> screens;
};

}  // namespace testing_support
