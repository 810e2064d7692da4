// The number text: rounding half up to 7 significant digits, plain and
// exponent forms, and the screen form's sign position and trailing blank.
#include <gtest/gtest.h>

#include "console/number_text.h"

namespace {

struct Case {
  float value;
  const char* file;
};

TEST(NumberText, FileFormTable) {
  const Case cases[] = {
      {0, "0"},
      {-0.0f, "0"},
      {42, "42"},
      {-3, "-3"},
      {250, "250"},
      {999999, "999999"},
      {1234567, "1234567"},          // 7 digits: still plain
      {9999999, "9999999"},
      {12345678, "1.234568E+07"},    // 8 digits: exponent form, rounded
      {10000000, "1E+07"},           // no point when no digits remain
      {-12345678, "-1.234568E+07"},
      {16777216, "1.677722E+07"},
      {100000000, "1E+08"},
      {0.5f, ".5"},                  // no 0 before the point
      {-2.5f, "-2.5"},
      {0.1f, ".1"},                  // the float's tail rounds away
      {123.456f, "123.456"},
      {1234566.5f, "1234567"},       // half up, not to even
      {1234567.5f, "1234568"},
      {8388607.5f, "8388608"},
      {0.0001234f, ".0001234"},      // leading zeros count among the 7 places
      {0.0000001f, ".0000001"},
      {0.01234567f, "1.234567E-02"}, // 8 places: exponent form
      {1.5e-8f, "1.5E-08"},
      {3.4e38f, "3.4E+38"},
  };
  for (const Case& c : cases) EXPECT_EQ(console::fileForm(c.value), c.file) << c.value;
}

TEST(NumberText, ScreenFormHasSignPositionAndTrailingBlank) {
  EXPECT_EQ(console::screenForm(42), " 42 ");
  EXPECT_EQ(console::screenForm(-3), "-3 ");
  EXPECT_EQ(console::screenForm(0), " 0 ");
  EXPECT_EQ(console::screenForm(0.5f), " .5 ");
  EXPECT_EQ(console::screenForm(12345678), " 1.234568E+07 ");
  EXPECT_EQ(console::screenForm(-30000), "-30000 ");
}

}  // namespace
