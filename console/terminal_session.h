// The real terminal's life: taking it and giving it back, a change of
// size, the suspend key and the notice of a window too small. Only this
// file's .cpp and the curses library include the curses headers;
// everything else sees a Backend.
//
// The design. The session starts from the terminal's terminfo entry, read
// once by the check of TERM (terminal_check.h) and passed in. It is always
// in one of three modes (Mode below), which say who holds the terminal's
// modes and who draws its cells:
//   PainterMode          the session sets the modes itself (each is told
//                        where it is set) and sends the entry's own
//                        strings to take the terminal (smcup, csr, sgr0,
//                        rmir, smam, civis) and give it back (sgr0, cnorm,
//                        the bottom row cleared, rmcup, rmkx); the cells go
//                        out as the painter's bytes (painter.h). A start
//                        costs one terminfo read and a few system calls.
//   CursesMode           curses holds the modes and draws every cell: a
//                        terminal without UTF-8, or one whose entry the
//                        painter cannot use (curses knows its line-drawing
//                        characters).
//   PainterInCursesMode  a window too small for the painter's session (at
//                        the start or later): curses, started to draw the
//                        notice, holds the modes from then on; the painter
//                        draws the cells again once the window is large
//                        enough.
// Curses' own set-up, as long as a whole plain start, is paid only in the
// last two modes, and the curses library is loaded only then
// (curses_library.h). Curses started late takes the game's modes for the
// terminal's own, so the session gives the shell's modes back itself.
//
// The terminal is taken at the first clear (start, which also chooses the
// mode) and given back at every suspend, loan to another program and end
// (giveTerminalBack); it is taken again after a loan or a suspend
// (takeTerminal). Every take enters the alternate screen again, so that
// what the terminal showed before comes back at the end; on a terminal
// without one, the launcher's end clears the screen instead (finish).
// Curses started for the notice enters the alternate screen itself, so the
// session leaves its own first. Bracketed paste is on while the game holds
// the terminal and off whenever it is given back, so that the key decoder
// (key_decoder.h) can drop a paste instead of taking it as keys. Keypad
// mode stays off: the keys are read as raw bytes (terminal_input.h).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <termios.h>
#include <variant>

#include "backend.h"
#include "painter.h"
#include "screen.h"
#include "terminal_check.h"
#include "terminal_input.h"
#include "terminal_settings.h"
#include "terminal_strings.h"

namespace console {

struct CursesLibrary;

// Thrown when the terminal is taken and cannot be used; the message says why.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the end of a program leaves on a terminal without an alternate
// screen, where the game's last screen would otherwise stay: a program the
// launcher runs leaves it (the launcher's next screen replaces it); the
// launcher, which ends the game, clears it.
enum class LastScreen { Stays, Cleared };

class TerminalSession final : public Backend {
 public:
  // The game draws rows 1 to 23 and columns 1 to 80; a smaller terminal
  // shows a notice instead until it is large enough again.
  static constexpr int kNeededRows = 23;
  static constexpr int kNeededColumns = Screen::kColumns;

  TerminalSession(const TerminalSettings& settings, CheckedTerminal terminal);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession() override;

  void writePlain(std::string_view utf8, bool lineEnd) override;
  // Throws TerminalRefused for a terminal the game cannot use.
  void takeScreen() override;
  void present(const Screen& screen) override;
  // Keys come decoded from the raw bytes (see key_decoder.h). A size change
  // repaints, the suspend key stops the program with the terminal given
  // back, a stop signal or the end of the input throws InputClosed.
  int readKey(const Screen& screen) override;
  float secondsSinceMidnight() override;
  // A suspend key pressed while no key was awaited stops the program here,
  // with the terminal given back.
  void releaseScreen() override;
  // The program's end: the terminal given back as by releaseScreen, and on
  // a terminal without an alternate screen the last screen left or cleared
  // as `lastScreen` says. Cleared only where the game showed something
  // (the terminal was taken, or lent to another program), so that a
  // program that ends before it drew leaves the shell's text alone.
  void finish(LastScreen lastScreen);

 private:
  // The terminfo strings that take the terminal and give it back, without
  // their padding.
  struct Framing {
    std::string enterScreen;     // smcup: the alternate screen
    std::string scrollRegion;    // csr: rows from, to
    std::string normal;          // sgr0
    std::string insertOff;       // rmir
    std::string wrapOn;          // smam
    std::string cursorHidden;    // civis
    std::string cursorShown;     // cnorm
    std::string cursorAddress;   // cup
    std::string eraseLine;       // el
    std::string leaveScreen;     // rmcup
    std::string keypadOff;       // rmkx
    std::string clearScreen;     // clear
  };
  struct TerminalSize {
    int rowCount = 0;
    int columnCount = 0;
  };

  // The game's own painter and what its updates left on the terminal.
  struct Painting {
    std::unique_ptr<Painter> painter;
    ShownTerminal shown;
  };
  // The modes (see the top of this file), each with what it alone needs.
  struct NotStarted {};
  struct PainterMode {
    Painting painting;
  };
  struct CursesMode {
    const CursesLibrary* curses;
    ShownScreen shown;  // what curses was last given
    bool utf8;          // without it, the frame in curses' line drawing
  };
  struct PainterInCursesMode {
    const CursesLibrary* curses;
    Painting painting;
  };
  using Mode = std::variant<NotStarted, PainterMode, CursesMode, PainterInCursesMode>;

  static Framing readFraming();
  // The first take: reads the entry's strings and chooses the mode.
  void start();
  // The pair every later take and every give back go through.
  void takeTerminal();
  void giveTerminalBack();
  void giveBackIfHeld();
  void actOnSuspendKey();

  // The curses library, loaded the first time it is needed; one that
  // cannot be loaded refuses the terminal, naming it.
  const CursesLibrary& loadCurses();
  // Curses takes over the terminal's modes and output for good: at the
  // start for a terminal the painter cannot paint, later for the notice.
  const CursesLibrary& startCurses();
  void enterOwnModes();
  void sendOwnScreen();
  void leaveOwnScreen(Painting& painting);
  void restoreShellModes();
  void appendScrollRegion(std::string& bytes) const;
  void sendScrollRegion() const;

  // Who draws, by the mode: the painter or curses, where they do.
  Painting* painting();
  const CursesLibrary* curses() const;
  void forgetShown();
  void repaint(const Screen& screen);
  void paintThroughCurses(CursesMode& mode, const Screen& screen);
  void handToCurses();
  void showTooSmall();
  bool tooSmall() const;

  TerminalSize takeSize();
  bool askSize();
  void followSize();
  void suspend(const Screen& screen);

  TerminalSettings settings_;
  CheckedTerminal terminal_;
  TerminalInput input_;
  Mode mode_;
  bool held_ = false;         // the game holds the terminal now
  bool gameShown_ = false;    // taken or lent at least once
  bool noticeShown_ = false;  // the notice of a window too small is on the screen
  int savedCursor_ = 1;       // curses' cursor visibility before the game hid it
  int terminalColors_ = 0;    // 0: drawn without colours
  int rows_ = 0;
  int columns_ = 0;
  // The modes the terminal had when the game took it, given back at every
  // end, suspend and loan; nothing where they could not be read.
  std::optional<termios> shellModes_;
  Framing framing_;
  PasteStrings paste_;
  std::string paintBytes_;  // the bytes of one update, kept so that no update takes memory
};

}  // namespace console
