#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc), in its own build folder. Any sanitizer report fails the test that
# caused it, and so the suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SANITIZED_BUILD_DIR:-$root/build-asan}"
source "$root/tools/build_settings.sh"

generator_for "$build"
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_TOOLS=OFF \
  -DCMAKE_CXX_COMPILER="${CXX:-g++}"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# With temporary folders of its own: whatever a test leaves there fails the run.
"$root/tests/leaves_nothing.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs"
