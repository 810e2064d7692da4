// The programs' shared start and their single exit path.
#include "run_on_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "files.h"
#include "signals.h"
#include "terminal_session.h"

namespace console {
namespace {

int run(TerminalSession& terminal, const std::function<int(Console&)>& program, OnStopSignal onStop,
        LastScreen lastScreen) {
  Console console(terminal);
  try {
    const int status = program(console);
    terminal.finish(lastScreen);
    if (onStop == OnStopSignal::EndBySignal) signals::endByStopSignal();
    return status;
  } catch (const TerminalRefused& refusal) {
    terminal.finish(lastScreen);
    std::fprintf(stderr, "%s\n", refusal.what());
  } catch (const FatalError& error) {
    terminal.finish(lastScreen);
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const std::exception& error) {
    terminal.finish(lastScreen);
    std::fprintf(stderr, "Fatal error: %s\n", error.what());
  }
  return kFatalExitStatus;
}

TerminalSettings settingsFromEnvironment() { return terminalSettings(std::getenv("ESCDELAY"), std::getenv("NO_COLOR")); }

}  // namespace

int runOnTerminal(const std::function<int(Console&)>& program, OnStopSignal onStop) {
  signals::install();
  TerminalSession terminal(settingsFromEnvironment(), CheckedTerminal(std::getenv("TERM")));
  return run(terminal, program, onStop, LastScreen::Stays);
}

int runLauncherOnTerminal(CheckedTerminal checked, const std::function<int(Console&)>& program) {
  signals::install();
  TerminalSession terminal(settingsFromEnvironment(), std::move(checked));
  return run(terminal, program, OnStopSignal::ReturnStatus, LastScreen::Cleared);
}

}  // namespace console
