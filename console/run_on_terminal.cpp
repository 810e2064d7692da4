// The programs' shared start and their single exit path.
#include "run_on_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "files.h"
#include "signals.h"
#include "terminal_session.h"
#include "text.h"

namespace console {
namespace {

// The program's end, whatever it was: the terminal given back as
// `lastScreen` says, then the message printed; a program that returned
// after a stop signal then ends by it where `onStop` asks so.
int run(TerminalSession& terminal, const std::function<ProgramEnd(Console&)>& program, OnStopSignal onStop,
        LastScreen lastScreen) {
  Console console(terminal);
  ProgramEnd end;
  bool returned = false;
  try {
    end = program(console);
    returned = true;
  } catch (const TerminalRefused& refusal) {
    end = {kFatalExitStatus, refusal.what()};
  } catch (const FatalError& error) {
    end = {kFatalExitStatus, error.what()};
  } catch (const std::exception& error) {
    end = {kFatalExitStatus, std::string("Fatal error: ") + error.what()};
  }
  terminal.finish(lastScreen);
  // What the message quotes (TERM's value, a path, an item of a file) is made visible first.
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", visible(end.message).c_str());
  if (returned && onStop == OnStopSignal::EndBySignal) signals::endByStopSignal();
  return end.status;
}

TerminalSettings settingsFromEnvironment() {
  return terminalSettings(std::getenv("ESCDELAY"), std::getenv("NO_COLOR"));
}

}  // namespace

int runOnTerminal(const std::function<int(Console&)>& program, OnStopSignal onStop) {
  signals::install();
  TerminalSession terminal(settingsFromEnvironment(), CheckedTerminal(std::getenv("TERM")));
  return run(
      terminal, [&](Console& console) { return ProgramEnd{program(console), {}}; }, onStop, LastScreen::Stays);
}

int runLauncherOnTerminal(CheckedTerminal checked, const std::function<ProgramEnd(Console&)>& program) {
  signals::install();
  TerminalSession terminal(settingsFromEnvironment(), std::move(checked));
  return run(terminal, program, OnStopSignal::ReturnStatus, LastScreen::Cleared);
}

}  // namespace console
