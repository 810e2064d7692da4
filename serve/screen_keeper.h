// Each game's screen as the host keeps it: the game's output goes through
// libvterm as it goes to the player, so that the host knows at any moment
// what the player's terminal shows, cell by cell. A new watcher is sent that
// screen as bytes that paint it on a blank terminal of the same size (the
// cells with their colours, the pen, the cursor), and then follows the
// game's output. The player sees nothing of it. The keeper also remembers
// the screen a program left just before it gave up the alternate screen:
// the last thing a fight showed, which the hall of fame keeps. It lives on
// its game's relay thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace serve {

class ScreenKeeper {
 public:
  ScreenKeeper(int columns, int rows);
  ~ScreenKeeper();
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

  void write(std::string_view bytes);
  void resize(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Bytes that paint the screen as it is on a terminal of the same size.
  std::string paint() const;
  // The screen's rows as text, blanks at their ends taken off.
  std::vector<std::string> text() const;
  // The rows a program showed last before it left the alternate screen;
  // the screen now while one is on it.
  std::vector<std::string> lastProgramScreen() const;
  bool onAlternateScreen() const { return alternate_; }

 private:
  void feed(std::string_view bytes);
  static int termProp(int prop, void* value, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
  bool alternate_ = false;
  // How much of "ESC [ ? 1049 l" (leave the alternate screen) the output
  // has shown so far: its last byte is held back until the screen is noted.
  std::size_t leaving_ = 0;
  std::vector<std::string> leftScreen_;
};

}  // namespace serve
