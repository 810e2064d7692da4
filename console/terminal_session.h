// The real terminal's life: taking it and giving it back, its modes, a
// change of size, the suspend key and the notice of a window too small.
// What to send for the cells is the painter's business (painter.h); the
// session writes it. The session reads the terminal's terminfo entry once
// and sets the modes itself; curses is started only where it is needed: to
// draw the notice of a window too small, and to draw the whole game on a
// terminal the painter cannot paint (no UTF-8), and only then is the curses
// library loaded (curses_library.h). Only this file's .cpp and the curses
// library include the curses headers; everything else sees a Backend.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <termios.h>

#include "backend.h"
#include "painter.h"
#include "screen.h"
#include "terminal_input.h"
#include "terminal_settings.h"
#include "terminal_strings.h"

namespace console {

struct CursesLibrary;

// Why the game cannot run on the terminal that TERM names, or nothing when
// it can: TERM unset or empty, a type this system does not know, or a
// terminal that cannot place the cursor (dumb, a printing terminal). The
// message names TERM. Reads the terminfo entry and nothing else; an entry
// found usable is kept for the session that follows, so that a program
// reads it once.
std::optional<std::string> terminalRefusal(const char* term);

// Thrown when the terminal is taken and cannot be used; the message says why.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalSession final : public Backend {
 public:
  // The game draws rows 1 to 23 and columns 1 to 80; a smaller terminal
  // shows a notice instead until it is large enough again.
  static constexpr int kNeededRows = 23;
  static constexpr int kNeededColumns = Screen::kColumns;

  explicit TerminalSession(const TerminalSettings& settings);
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
  };

  void start();
  // The curses library, loaded the first time it is needed; one that
  // cannot be loaded refuses the terminal, naming it.
  void loadCurses();
  // Curses takes over the terminal's modes and output for good: at the
  // start for a terminal the painter cannot paint, later for the notice.
  void startCurses();
  void appendScrollRegion(std::string& bytes) const;
  void sendScrollRegion() const;
  void enterOwnModes();
  void sendOwnScreen();
  void leaveOwnScreen();
  void leaveOwnModes();
  void giveBack();
  void restoreShellModes();
  void repaint(const Screen& screen);
  void paintThroughCurses(const Screen& screen);
  void handBackToCurses();
  struct TerminalSize {
    int rowCount = 0;
    int columnCount = 0;
  };
  TerminalSize takeSize();
  bool askSize();
  void followSize();
  void suspend(const Screen& screen);
  void showTooSmall();
  bool tooSmall() const;

  TerminalSettings settings_;
  TerminalInput input_;
  bool initialized_ = false;
  bool active_ = false;
  bool curses_ = false;  // curses holds the modes and the output
  const CursesLibrary* cursesLibrary_ = nullptr;  // loaded once curses is needed
  bool utf8_ = true;
  bool noticeShown_ = false;
  int savedCursor_ = 1;
  int terminalColors_ = 0;  // 0: drawn without colours
  int rows_ = 0;
  int columns_ = 0;
  // The modes the terminal had when the game took it, given back at every
  // end, suspend and loan.
  termios shellModes_{};
  bool haveShellModes_ = false;
  Framing framing_;
  PasteStrings paste_;
  // The game's own painter, or null where it cannot work (no UTF-8, no
  // cursor addressing) and curses draws the cells instead.
  std::unique_ptr<Painter> painter_;
  ShownTerminal painted_;    // what the painter's updates left on the terminal
  std::string paintBytes_;   // the bytes of one update, kept so that no update takes memory
  ShownScreen cursesShown_;  // what curses was last given, when curses draws
};

}  // namespace console
