// The programs' shared start and their single exit path.
#include "run_on_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "files.h"
#include "signals.h"
#include "terminal_session.h"

namespace console {

int runOnTerminal(const std::function<int(Console&)>& program, OnStopSignal onStop) {
  signals::install();
  TerminalSession terminal(terminalSettings(std::getenv("ESCDELAY"), std::getenv("NO_COLOR")));
  Console console(terminal);
  try {
    const int status = program(console);
    terminal.releaseScreen();
    if (onStop == OnStopSignal::EndBySignal) signals::endByStopSignal();
    return status;
  } catch (const TerminalRefused& refusal) {
    terminal.releaseScreen();
    std::fprintf(stderr, "%s\n", refusal.what());
  } catch (const FatalError& error) {
    terminal.releaseScreen();
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const std::exception& error) {
    terminal.releaseScreen();
    std::fprintf(stderr, "Fatal error: %s\n", error.what());
  }
  return kFatalExitStatus;
}

}  // namespace console
