// Terminfo's strings with parameters, expanded as curses expands them: the
// real cursor addresses and colour strings, each operation of the
// language, padding left out, and what cannot be expanded refused whole.
#include "console/terminfo_format.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace console {
namespace {

// One row of the table: `parameters` holds none, one or two numbers, because `expand` passes on no
// more than the first two.
struct Expansion {
  const char* name;
  std::string capability;
  std::vector<int> parameters;
  std::string expected;
};

// The call appends to a string that already holds "before:", seven characters, so `substr(7)`
// gives just what was added. A braced argument list has a fixed length in the source, hence one
// call for each count of parameters.
std::string expand(const std::string& capability, const std::vector<int>& p) {
  std::string out = "before:";
  const bool ok = p.size() == 0   ? expandTerminfo(capability, {}, out)
                  : p.size() == 1 ? expandTerminfo(capability, {p[0]}, out)
                                  : expandTerminfo(capability, {p[0], p[1]}, out);
  EXPECT_TRUE(ok) << capability;
  return out.substr(7);
}

// One `%;` closes the whole else-if chain: 1 is below 8 and gives "31", 12 is below 16 and gives 9
// and 12 - 8, "94", and 200 falls through to "38;5;200".
constexpr const char* kXtermForeground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr const char* kChain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;.";

TEST(TerminfoFormat, ExpandsTheStringsOfRealTerminalsAndEveryOperation) {
  // Some results rest on a rule the row does not name. `%i` adds one to both parameters, so {9,
  // 29} gives 10;30. The VT52 form adds the code of the blank: 4 + 32 is '$', 10 + 32 is '*'. In
  // the width row the last `%:-3d` finds the stack empty and prints 0, and its colon keeps the
  // minus from being a subtraction. A skipped branch must step over `%'%'` as one constant, or its
  // inner percent would be taken for the start of an operation.
  const std::vector<Expansion> cases = {
      {"ANSI cursor address counts from 1", "\x1b[%i%p1%d;%p2%dH", {0, 0}, "\x1b[1;1H"},
      {"ANSI cursor address", "\x1b[%i%p1%d;%p2%dH", {9, 29}, "\x1b[10;30H"},
      {"xterm colour of the first eight", kXtermForeground, {1}, "\x1b[31m"},
      {"xterm bright colour", kXtermForeground, {12}, "\x1b[94m"},
      {"xterm colour of 256", kXtermForeground, {200}, "\x1b[38;5;200m"},
      {"VT52 cursor address as characters", "\x1bY%p1%' '%+%c%p2%' '%+%c", {4, 10}, "\x1bY$*"},
      {"width and zeros", "[%p1%02d][%p1%3d][%:-3d]", {7}, "[07][  7][0  ]"},
      {"hex and octal", "%p1%x %p1%X %p1%o %p1%#x", {255}, "ff FF 377 0xff"},
      {"a percent sign", "100%%", {}, "100%"},
      {"arithmetic, second operand on top", "%p1%p2%-%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d", {17, 5}, "12 85 3 2"},
      {"division by zero gives 0", "%p1%{0}%/%d", {5}, "0"},
      {"bit operations", "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%~%d", {12, 10}, "8 14 6 -13"},
      {"comparisons and logic", "%p1%p2%<%d%p1%p2%>%d%p1%p2%=%d%p1%p2%A%d%{0}%p2%O%d%p1%!%d", {3, 4}, "100110"},
      {"constants, negative too", "%{42}%d %{-3}%d %'A'%d", {}, "42 -3 65"},
      {"variables", "%p1%Pa%ga%ga%+%d %p2%PZ%gZ%d", {21, 9}, "42 9"},
      {"a chain of conditions, first", kChain, {1}, "one."},
      {"a chain of conditions, second", kChain, {2}, "two."},
      {"a chain of conditions, else", kChain, {3}, "other."},
      {"nested conditions skipped whole", "%?%p1%t[%?%p2%ta%eb%;]%e-%;!", {0, 1}, "-!"},
      {"nested conditions taken", "%?%p1%t[%?%p2%ta%eb%;]%e-%;!", {1, 0}, "[b]!"},
      {"a percent constant inside a skipped branch", "%?%p1%t%'%'%d%e%'e'%c%;", {0}, "e"},
      {"padding left out", "\x1b[H$<50>\x1b[J$<2*/>", {}, "\x1b[H\x1b[J"},
      {"a missing parameter is 0", "%p3%d", {5}, "0"},
  };
  for (const Expansion& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.capability, c.parameters), c.expected);
  }
}

TEST(TerminfoFormat, RefusesWhatNumbersCannotGiveAndAppendsNothing) {
  // `%s` and `%l` need a string, parameters count from 1, two constants are not closed, `%q` is no
  // operation, and the last string ends on a bare percent. That one has plain text before the
  // fault, so "abc" must not be left in `out` either.
  for (const char* capability : {"%p1%s", "%p1%l%d", "%p0%d", "%{12", "%'a", "%p1%q", "abc%"}) {
    SCOPED_TRACE(capability);
    std::string out = "kept";
    EXPECT_FALSE(expandTerminfo(capability, {1, 2}, out));
    EXPECT_EQ(out, "kept");
  }
}

// No expansion takes place here, so `%%` stays two characters, where `expandTerminfo` would make
// it one.
TEST(TerminfoFormat, StringsWithoutParametersLoseOnlyTheirPadding) {
  EXPECT_EQ(withoutPadding("\x1b[m\x0f$<2>"), "\x1b[m\x0f");
  EXPECT_EQ(withoutPadding("50%% $<x"), "50%% $<x");  // no closing '>': not padding
}

}  // namespace
}  // namespace console
