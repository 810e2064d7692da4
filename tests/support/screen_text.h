// Screens as text, so that tests read like pictures: one string per row,
// and a colour map with one character per cell.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace testing_support {

// Row `row` of the screen as UTF-8, trailing blanks removed.
std::string trimmedRow(const console::Screen& screen, int row);

// The colours of columns first to last of a row, one hex digit per cell
// (7 light grey, C light red, F bright white), blanks shown as '.'.
std::string colorRow(const console::Screen& screen, int row, int first = 1, int last = 80);

// Every row of the screen (trimmed), for a failure message.
std::string dump(const console::Screen& screen);

}  // namespace testing_support
