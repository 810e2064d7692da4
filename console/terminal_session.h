// The real terminal's life, through ncursesw: taking it and giving it back,
// its modes, a change of size, the suspend key and the notice of a window
// too small. What to send for the cells is the painter's business
// (painter.h); the session writes it. Only this file's .cpp includes the
// curses header; everything else sees a Backend.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend.h"
#include "painter.h"
#include "screen.h"
#include "terminal_input.h"
#include "terminal_settings.h"
#include "terminal_strings.h"

namespace console {

// Why the game cannot run on the terminal that TERM names, or nothing when
// it can: TERM unset or empty, a type this system does not know, or a
// terminal that cannot place the cursor (dumb, a printing terminal). The
// message names TERM. Reads the terminfo entry and nothing else.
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
  void start();
  void repaint(const Screen& screen);
  void paintThroughCurses(const Screen& screen);
  void handBackToCurses();
  void followSize();
  void suspend(const Screen& screen);
  void showTooSmall();
  bool tooSmall() const;

  TerminalSettings settings_;
  TerminalInput input_;
  bool initialized_ = false;
  bool active_ = false;
  bool utf8_ = true;
  bool noticeShown_ = false;
  int savedCursor_ = 1;
  int terminalColors_ = 0;  // 0: curses draws without colours
  PasteStrings paste_;
  // The game's own painter, or null where it cannot work (no UTF-8, no
  // cursor addressing) and curses draws the cells instead.
  std::unique_ptr<Painter> painter_;
  ShownScreen cursesShown_;  // what curses was last given, when curses draws
};

}  // namespace console
