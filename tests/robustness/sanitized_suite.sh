#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# in its own build folder. Any sanitizer report fails the test that caused
# it, and so the suite.
#
#   tests/robustness/sanitized_suite.sh [build|test]
#
# Both by default; ./run-tests builds beside the first suite and tests after it.
# The compiler is clang (CXX names another), which builds this unoptimised,
# instrumented tree in about half gcc's time; gcc's warnings are the plain
# build's to enforce, so they fail nothing here.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SANITIZED_BUILD_DIR:-$root/build-asan}"
stage="${1:-all}"
source "$root/tools/build_settings.sh"

compiler="${CXX:-}"
if [ -z "$compiler" ]; then
  for candidate in clang++ clang++-14 g++; do
    if command -v "$candidate" >/dev/null; then compiler="$candidate"; break; fi
  done
fi

if [ "$stage" != test ]; then
  generator_for "$build"
  # Line tables (-g1) are all a sanitizer's report needs for its functions,
  # files and lines; full debug information made this build half as long again.
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DGAME_SANITIZE=ON -DGAME_TOOLS=OFF -DGAME_WERROR=OFF -DCMAKE_CXX_COMPILER="$compiler"
  cmake --build "$build" -j "$jobs"
fi

if [ "$stage" != build ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # With temporary folders of its own: whatever a test leaves there fails the run.
  "$root/tests/leaves_nothing.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
