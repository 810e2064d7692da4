#!/usr/bin/env bash
# The whole test suite built with ThreadSanitizer (gcc), in its own build
# folder, for the host's threads. Every report of every program the tests
# start goes to a file of its own; any report fails the run, also one from
# a program whose exit no test looks at. Asio's fences are left out:
# ThreadSanitizer cannot follow them, and the locks they stand beside order
# the same work. The games' sandbox leaves their address space unbounded,
# as in the other sanitized build: the sanitizer's shadow memory needs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${THREAD_SANITIZED_BUILD_DIR:-$root/build-tsan}"
source "$root/tools/build_settings.sh"

generator_for "$build"
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TOOLS=OFF \
  -DCMAKE_CXX_COMPILER="${CXX:-g++}" -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -DBOOST_ASIO_DISABLE_FENCED_BLOCK -DSERVE_SANITIZED_BUILD" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" -j "$jobs"

reports="$build/thread-sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
export TSAN_OPTIONS="log_path=$reports/report:second_deadlock_stack=1"
status=0
"$root/tests/leaves_nothing.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
if compgen -G "$reports/report*" >/dev/null; then
  echo "ThreadSanitizer reported:" >&2
  cat "$reports"/report* >&2
  exit 1
fi
exit "$status"
