// Test names for the cases of a table, made from the words that say what a
// case shows: "a lone Esc once the delay runs out" runs as
// ALoneEscOnceTheDelayRunsOut.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view what) {
  std::string name;
  bool wordStarts = true;
  for (const char ch : what) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (!std::isalnum(byte)) {
      wordStarts = true;
      continue;
    }
    name += wordStarts ? static_cast<char>(std::toupper(byte)) : ch;
    wordStarts = false;
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by its `what`.
struct ByWhat {
  template <typename Info>
  std::string operator()(const Info& tested) const {
    return caseName(tested.param.what);
  }
};

}  // namespace testing_support
