// A row of the launcher's screens as the tests expect it: the frame's two
// sides around the 73 cells inside, the text padded with blanks.
#pragma once

#include <string>
#include <string_view>

namespace zuvav_testing {

inline std::string framed(std::string_view inside) {
  std::string cells(inside);
  cells.resize(73, ' ');
  return "  ║" + cells + "║";
}

}  // namespace zuvav_testing
