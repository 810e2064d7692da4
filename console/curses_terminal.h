// The real terminal, through ncursesw. Only this file and its .cpp include
// the curses header; everything else sees a Backend.
#pragma once

#include <array>
#include <string_view>

#include "backend.h"
#include "screen.h"

namespace console {

class CursesTerminal final : public Backend {
 public:
  CursesTerminal() = default;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override { releaseScreen(); }

  void writePlain(std::string_view utf8, bool lineEnd) override;
  void takeScreen() override;
  void present(const Screen& screen) override;
  int readKey(const Screen& screen) override;
  float secondsSinceMidnight() override;
  void releaseScreen() override;

 private:
  void repaint(const Screen& screen);

  bool initialized_ = false;
  bool active_ = false;
  bool utf8_ = true;
  bool brightColors_ = false;
  int savedCursor_ = 1;
  // What the terminal shows now, to send only the cells that changed.
  std::array<Cell, Screen::kColumns * Screen::kMaxRows> shown_{};
  bool shownValid_ = false;
};

}  // namespace console
