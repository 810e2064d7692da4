// The strings that switch bracketed paste on and off, for terminals with
// BE and BD in their entry and for those without.
#include "console/terminal_strings.h"

#include <gtest/gtest.h>

#include "console/tests/terminals.h"

namespace console {
namespace {

TEST(BracketedPaste, FromTheEntryWhereItHasThemElseXtermsModeForAnsiTerminals) {
  struct Case {
    const char* name;
    TerminalStrings terminal;
    PasteStrings expected;
  };
  TerminalStrings withOwn = testing_terminals::xterm256();
  withOwn.pasteOn = "\x1b[?2004h$<2>";
  withOwn.pasteOff = "\x1b[?2004l";
  TerminalStrings halfOwn = testing_terminals::xterm256();
  halfOwn.pasteOn = "\x1b[?9999h";  // without its partner it cannot be used
  const Case cases[] = {
      {"the entry's own, padding left out", withOwn, {"\x1b[?2004h", "\x1b[?2004l"}},
      {"an ANSI terminal without them (screen, linux)", testing_terminals::xterm256(), {"\x1b[?2004h", "\x1b[?2004l"}},
      {"only one of the pair: as without", halfOwn, {"\x1b[?2004h", "\x1b[?2004l"}},
      {"an ANSI cursor address with padding (vt100)", testing_terminals::vt100(), {"\x1b[?2004h", "\x1b[?2004l"}},
      {"a terminal of another kind: nothing", testing_terminals::vt52Like(), {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PasteStrings paste = bracketedPaste(c.terminal);
    EXPECT_EQ(testing_terminals::visible(paste.on), testing_terminals::visible(c.expected.on));
    EXPECT_EQ(testing_terminals::visible(paste.off), testing_terminals::visible(c.expected.off));
  }
}

}  // namespace
}  // namespace console
