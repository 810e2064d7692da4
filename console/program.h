// The one way out of a program: whatever ends it, the terminal is given
// back first, then a fatal message is printed.
#pragma once

#include <functional>

#include "backend.h"

namespace console {

inline constexpr int kFatalExitStatus = 1;

// Runs the program's body and returns its exit status. The backend's screen
// is released on every way out; a FatalError (or any other failure) is then
// printed to the standard error and gives kFatalExitStatus.
int runProgram(Backend& backend, const std::function<int()>& body);

}  // namespace console
