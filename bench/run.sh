#!/usr/bin/env bash
# The benchmark: builds combat, the bench program and the bare ncurses
# program (RelWithDebInfo, in build-bench beside the sources, or in the
# folder BENCH_BUILD names), then measures them in a pseudo-terminal and
# prints the table. Needs python3 and valgrind. Options go to
# terminal_bench.py: bench/run.sh --help
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD:-$here/build-bench}"

source "$here/tools/build_settings.sh"

generator_for "$build"
if ! cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DGAME_TOOLS=ON \
       >"$build.log" 2>&1 ||
   ! cmake --build "$build" -j "$jobs" --target combat title zuvav combat_bench bare_curses bare_launcher echo_floor >>"$build.log" 2>&1; then
  cat "$build.log" >&2
  exit 1
fi
exec python3 "$here/bench/terminal_bench.py" --build "$build" "$@"
