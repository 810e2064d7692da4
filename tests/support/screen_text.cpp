// Screens as text.
#include "screen_text.h"

namespace testing_support {

std::string trimmedRow(const console::Screen& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The low four bits of a cell's colour pick the digit, so the index stays within the 16 digits:
// colour 10 gives 'A'. A blank gives '.' whatever its colour.
std::string colorRow(const console::Screen& screen, int row, int first, int last) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  for (int column = first; column <= last; ++column) {
    const console::Cell& cell = screen.at(row, column);
    out += cell.ch == U' ' ? '.' : kDigits[cell.color & 0x0F];
  }
  return out;
}

std::string dump(const console::Screen& screen) {
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) {
    // Rows 1 to 9 get a leading space so that the bars line up: " 9|" above "10|".
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + trimmedRow(screen, row) + "\n";
  }
  return out;
}

}  // namespace testing_support
