// The program's single exit path.
#include "program.h"

#include <cstdio>
#include <exception>

#include "files.h"

namespace console {

// Turns the body's outcome into an exit status; both handlers fall through to the shared failing
// return.
int runProgram(Backend& backend, const std::function<int()>& body) {
  try {
    const int status = body();
    // Still inside the try: a failure caught from here calls releaseScreen again.
    backend.releaseScreen();
    return status;
  } catch (const FatalError& error) {
    backend.releaseScreen();
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const std::exception& error) {
    backend.releaseScreen();
    std::fprintf(stderr, "Fatal error: %s\n", error.what());
  }
  return kFatalExitStatus;
}

}  // namespace console
