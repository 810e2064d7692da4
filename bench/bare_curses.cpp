// The yardstick for the combat program's start-up: a program that only
// takes the screen with ncursesw and gives it back.
#include <clocale>

#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  endwin();
  return 0;
}
