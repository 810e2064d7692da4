// The real terminal, through ncursesw. Only this file and its .cpp include
// the curses header; everything else sees a Backend.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "backend.h"
#include "screen.h"
#include "terminal_input.h"

namespace console {

class CursesTerminal final : public Backend {
 public:
  // The game draws rows 1 to 23 and columns 1 to 80; a smaller terminal
  // shows a notice instead until it is large enough again.
  static constexpr int kNeededRows = 23;
  static constexpr int kNeededColumns = Screen::kColumns;

  CursesTerminal();
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override { releaseScreen(); }

  void writePlain(std::string_view utf8, bool lineEnd) override;
  void takeScreen() override;
  void present(const Screen& screen) override;
  // Keys come decoded from the raw bytes (see key_decoder.h). A size change
  // repaints, the suspend key stops the program with the terminal given
  // back, a stop signal or the end of the input throws InputClosed.
  int readKey(const Screen& screen) override;
  float secondsSinceMidnight() override;
  void releaseScreen() override;

 private:
  void repaint(const Screen& screen);
  // The terminal's output: the game's own painter, or curses where the
  // painter cannot work (no UTF-8, no cursor addressing).
  void paint(const Screen& screen);
  void paintThroughCurses(const Screen& screen);
  void paintCursor(const Screen& screen, int row, int column);
  void paintColor(int color);
  void handBackToCurses();
  void followSize();
  void suspend(const Screen& screen);
  void showTooSmall();
  bool tooSmall() const;

  TerminalInput input_;
  bool initialized_ = false;
  bool active_ = false;
  bool utf8_ = true;
  bool brightColors_ = false;
  bool noticeShown_ = false;
  int savedCursor_ = 1;
  // What the terminal shows now, to send only the cells that changed.
  std::array<Cell, Screen::kColumns * Screen::kMaxRows> shown_{};
  bool shownValid_ = false;
  // The painter's terminal strings (from terminfo, the colours made once),
  // the bytes of one update, and where the terminal's cursor and colour
  // stand (-1: not known).
  struct Strings {
    const char* cursorAddress = nullptr;
    bool ansiCursorAddress = false;  // "ESC [ row ; column H", made without terminfo's interpreter
    std::array<std::string, 16> colors;  // the foreground of each of the game's colours
    std::string black;                   // the background
    std::string bold;
    std::string normal;
    std::string clear;
    bool lastCellScrolls = false;
  };
  bool painter_ = false;
  std::uint64_t shownRevision_ = 0;  // the screen's revision when it was last painted
  Strings strings_;
  std::string out_;
  int paintRow_ = -1;
  int paintColumn_ = -1;
  int paintColor_ = -1;
  bool paintBold_ = false;
};

}  // namespace console
