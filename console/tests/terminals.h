// The terminfo strings of a few real terminals, as `infocmp -x` shows them
// (\E written as \x1b), for the painter's tests; and a readable form of
// terminal bytes for failure messages.
#pragma once

#include <string>
#include <string_view>

#include "console/painter.h"

namespace console::testing_terminals {

inline TerminalStrings xterm256() {
  TerminalStrings t;
  t.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  t.foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  t.background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  t.bold = "\x1b[1m";
  t.normal = "\x1b(B\x1b[m";
  t.underlineOff = "\x1b[24m";
  t.clear = "\x1b[H\x1b[2J";
  t.home = "\x1b[H";
  t.columnAddress = "\x1b[%i%p1%dG";
  t.rowAddress = "\x1b[%i%p1%dd";
  t.forward = "\x1b[%p1%dC";
  t.forward1 = "\x1b[C";
  t.back = "\x1b[%p1%dD";
  t.back1 = "\b";
  t.up = "\x1b[%p1%dA";
  t.up1 = "\x1b[A";
  t.down = "\x1b[%p1%dB";
  t.down1 = "\n";
  t.carriageReturn = "\r";
  t.eraseCharacters = "\x1b[%p1%dX";
  t.eraseLine = "\x1b[K";
  t.repeat = "%p1%c\x1b[%p2%{1}%-%db";
  t.colors = 256;
  t.autoMargins = true;
  t.newlineGlitch = true;
  t.backColorErase = true;
  return t;
}

// xterm with eight colours: the bright half is bold.
inline TerminalStrings xterm8() {
  TerminalStrings t = xterm256();
  t.foreground = "\x1b[3%p1%dm";
  t.background = "\x1b[4%p1%dm";
  t.colors = 8;
  return t;
}

// The Linux console: eight colours, no repeat.
inline TerminalStrings linuxConsole() {
  TerminalStrings t = xterm8();
  t.normal = "\x1b[m\x0f";
  t.clear = "\x1b[H\x1b[J";
  t.repeat.clear();
  return t;
}

// Eight colours on a terminal whose entry ends underline only with the
// reset of every attribute (as the "ansi" entry has it): nothing tells
// that it ends bold alone.
inline TerminalStrings eightColorsResetOnly() {
  TerminalStrings t = xterm8();
  t.underlineOff = "\x1b[m";
  return t;
}

// screen and tmux: no repeat, no erase of characters, and erasing gives the
// default background, not the one in force (no bce); the line up is a
// reverse index.
inline TerminalStrings screen256() {
  TerminalStrings t = xterm256();
  t.normal = "\x1b[m\x0f";
  t.clear = "\x1b[H\x1b[J";
  t.up1 = "\x1bM";
  t.eraseCharacters.clear();
  t.repeat.clear();
  t.backColorErase = false;
  return t;
}

// Only the address of the cursor and no relative move: every jump is one.
inline TerminalStrings addressOnly() {
  TerminalStrings t = xterm256();
  t.home.clear();
  t.columnAddress.clear();
  t.rowAddress.clear();
  t.forward.clear();
  t.forward1.clear();
  t.back.clear();
  t.back1.clear();
  t.up.clear();
  t.up1.clear();
  t.down.clear();
  t.down1.clear();
  t.carriageReturn.clear();
  t.eraseCharacters.clear();
  t.eraseLine.clear();
  t.repeat.clear();
  return t;
}

// vt100: no colours, and padding after its strings.
inline TerminalStrings vt100() {
  TerminalStrings t;
  t.cursorAddress = "\x1b[%i%p1%d;%p2%dH$<5>";
  t.bold = "\x1b[1m$<2>";
  t.normal = "\x1b[m\x0f$<2>";
  t.underlineOff = "\x1b[m$<2>";
  t.clear = "\x1b[H\x1b[J$<50>";
  t.autoMargins = true;
  t.newlineGlitch = true;
  return t;
}

// A terminal whose strings are not the ANSI ones: row and column as
// characters from the blank on, as the VT52 has it, and moves of the same
// kind. No newline glitch, so the last cell of the screen scrolls it.
inline TerminalStrings vt52Like() {
  TerminalStrings t = addressOnly();
  t.cursorAddress = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  t.columnAddress = "\x1bX%p1%' '%+%c";
  t.newlineGlitch = false;
  return t;
}

inline std::string visible(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0x1B) {
      out += "\\e";
    } else if (code < 0x20 || code >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 0x0F];
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace console::testing_terminals
