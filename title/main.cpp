// The title program on the real terminal.
#include <clocale>
#include <string>

#include "console/console.h"
#include "console/terminal_session.h"
#include "console/program.h"
#include "console/signals.h"
#include "console/text.h"
#include "title_screen.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // before the screen starts, so that curses speaks UTF-8
  // Before the screen starts too: a hang-up, Ctrl-C or termination then ends
  // the program through its exit path, with the terminal restored.
  console::signals::install();
  console::TerminalSession terminal;
  console::Console screen(terminal);
  const std::string line = console::commandLine(argc, argv);
  return console::runProgram(terminal, [&] { return title::titleScreen(screen, line); });
}
