// Screens as pictures for the combat tests: the screen the player saw at
// each key wait, and rows of text and colour compared with a picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless.h"
#include "console/screen.h"
#include "tests/support/key_waits.h"
#include "tests/support/screen_text.h"

namespace testing_support {

// Rows first, first + 1, ... as text with trailing blanks removed.
inline void expectRows(const console::Screen& screen, int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_EQ(trimmedRow(screen, row), rows[i]) << "row " << row << "\n" << dump(screen);
  }
}

// The colour rows (see colorRow) of columns 1 to 80, from row first on.
inline void expectColors(const console::Screen& screen, int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_EQ(colorRow(screen, row), rows[i]) << "colours of row " << row;
  }
}

}  // namespace testing_support
