// The combat program on the real terminal, in the game's folder.
#include <string>

#include "console/files.h"
#include "console/run_on_terminal.h"
#include "console/text.h"
#include "game_loop.h"

int main(int argc, char** argv) {
  const std::string line = console::commandLine(argc, argv);
  return console::runOnTerminal([&](console::Console& console) {
    const console::FileStore files(".");
    combat::Game game(console, files);
    return combat::runCombat(game, line);
  });
}
