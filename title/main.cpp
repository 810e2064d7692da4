// The title program on the real terminal: the launch token is checked on
// the command line, the title shown until a key is pressed. A hang-up,
// termination, Ctrl-C or Ctrl-\ ends it by that signal once the terminal is
// given back, so that the launcher ends the game instead of going on.
#include <string>

#include "console/run_on_terminal.h"
#include "console/text.h"
#include "title_screen.h"

int main(int argc, char** argv) {
  const std::string line = console::commandLine(argc, argv);
  return console::runOnTerminal([&](console::Console& console) { return title::titleScreen(console, line); },
                                console::OnStopSignal::EndBySignal);
}
