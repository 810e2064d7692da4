// The 24-bit generator: its start value, its step and the clock reseeding,
// exact to the bit.
#include <gtest/gtest.h>

#include "console/random.h"

namespace {

constexpr double kScale = 16777216.0;

TEST(Random, FirstDrawsFromTheStartState) {
  console::Lcg24 random;
  EXPECT_EQ(random.state(), 0x050000u);
  for (const std::uint32_t expected : {11837123u, 8949370u, 9722709u, 4858052u, 5065847u}) {
    EXPECT_EQ(random.next(), expected / kScale);
    EXPECT_EQ(random.state(), expected);
  }
}

TEST(Random, ReseedPutsTheClockIntoBits8To23) {
  struct Case {
    float clock;
    std::uint32_t state;
    std::uint32_t firstDraw;
  };
  const Case cases[] = {
      {0.0f, 0x000000, 12820163},
      {43200.5f, 0x58F500, 13418435},
      {86399.99f, 0x570A00, 6717635},
      {12345.67f, 0x5C1D00, 6506435},
  };
  for (const Case& c : cases) {
    console::Lcg24 random;
    random.reseed(c.clock);
    EXPECT_EQ(random.state(), c.state) << c.clock;
    EXPECT_EQ(random.next(), c.firstDraw / kScale) << c.clock;
  }
}

TEST(Random, ReseedKeepsBits0To7SoTheSameReadingGivesNewDraws) {
  console::Lcg24 random;
  random.reseed(43200.5f);
  const double first = random.next();
  random.reseed(43200.5f);
  EXPECT_EQ(random.state(), 0x58F5C3u);
  const double second = random.next();
  EXPECT_EQ(first, 13418435 / kScale);
  EXPECT_EQ(second, 12028282 / kScale);
  EXPECT_NE(first, second);
}

TEST(Random, DrawsStayInTheUnitIntervalAndReachItsEnds) {
  console::Lcg24 random;
  // The state before a draw of exactly 0 and before the largest draw.
  random.setState(0);
  double low = 1;
  double high = 0;
  for (int i = 0; i < (1 << 24); ++i) {
    const double r = random.next();
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, (kScale - 1) / kScale);  // a full period visits every state
}

}  // namespace
