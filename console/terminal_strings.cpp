// The choice of the bracketed-paste strings.
#include "terminal_strings.h"

#include "terminfo_format.h"

namespace console {

// Takes the entry's own pair only when both halves are present, else the mode 2004 pair if the
// unpadded cursor address matches exactly.
PasteStrings bracketedPaste(const TerminalStrings& strings) {
  if (!strings.pasteOn.empty() && !strings.pasteOff.empty()) {
    return {withoutPadding(strings.pasteOn), withoutPadding(strings.pasteOff)};
  }
  if (withoutPadding(strings.cursorAddress) == "\x1b[%i%p1%d;%p2%dH") return {"\x1b[?2004h", "\x1b[?2004l"};
  return {};
}

}  // namespace console
