// The title program on the real terminal.
#include <clocale>
#include <string>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "console/program.h"
#include "console/text.h"
#include "title_screen.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // before the screen starts, so that curses speaks UTF-8
  console::CursesTerminal terminal;
  console::Console screen(terminal);
  const std::string line = console::commandLine(argc, argv);
  return console::runProgram(terminal, [&] { return title::titleScreen(screen, line); });
}
