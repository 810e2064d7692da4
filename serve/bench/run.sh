#!/usr/bin/env bash
# The host's load benchmark: builds zuvav-serve and the game (Release, in
# build-serve-bench beside the sources, or the folder SERVE_BENCH_BUILD
# names) and runs load.mjs against 127.0.0.1. Needs node (with `npm ci` done
# in serve/) and python3. Arguments: the number of players (500), keys each
# with the keys spread (20), rounds of keys together (20), both even (V and
# Esc in turn), and runs, each against a fresh host (3). It stops by itself
# and prints everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SERVE_BENCH_BUILD:-$root/build-serve-bench}"

source "$root/tools/build_settings.sh"
jobs="${GAME_JOBS:-4}"  # a shared machine

generator_for "$build"
if ! cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGAME_TOOLS=OFF \
       -DGAME_SERVE=ON >"$build.log" 2>&1 ||
   ! cmake --build "$build" -j "$jobs" --target zuvav-serve zuvav >>"$build.log" 2>&1; then
  cat "$build.log" >&2
  exit 1
fi
# Each player holds a socket; the host raises its own limit, the players' side needs one too.
ulimit -n "$(ulimit -Hn)"
SERVE_BINARY="$build/serve/zuvav-serve" ZUVAV_BINARY="$build/zuvav/zuvav" exec node "$root/serve/bench/load.mjs" "$@"
