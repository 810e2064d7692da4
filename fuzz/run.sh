#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder and runs each
# for a bounded time on a copy of the seed corpus. Any crash, leak, hang or
# sanitizer report fails the script; the input that caused it is kept in the
# build folder's artifacts/.
#
#   fuzz/run.sh [build|run|count]
#
# Both by default; count prints how many targets there are. FUZZ_SECONDS (60) bounds the run: with a job for each
# target they run side by side, each for that long; with fewer jobs one after
# the other, sharing it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
total_seconds="${FUZZ_SECONDS:-60}"
targets=(item_reader handoff_files key_decoder)
stage="${1:-all}"
if [ "$stage" = count ]; then echo "${#targets[@]}"; exit 0; fi
source "$root/tools/build_settings.sh"

compiler="${FUZZ_CXX:-}"
if [ -z "$compiler" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then compiler="$candidate"; break; fi
  done
fi
if [ -z "$compiler" ]; then
  echo "fuzz: no clang++ found" >&2
  exit 1
fi

if [ "$stage" != run ]; then
  generator_for "$build"
  cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
  cmake --build "$build" -j "$jobs"
fi
[ "$stage" = build ] && exit 0

if [ "$jobs" -ge "${#targets[@]}" ]; then
  seconds=$total_seconds
else
  seconds=$(( total_seconds / ${#targets[@]} ))
fi
mkdir -p "$build/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target's run; its verdict goes to $build/<target>.result.
fuzz() {
  local target=$1 work="$build/corpus/$1" log="$build/$1.log"
  mkdir -p "$work"
  # New inputs go to the working copy; the seeds in the repository stay as they are.
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "FAILED" >"$build/$target.result"
    return 0
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, no crash" >"$build/$target.result"
}

rm -f "$build"/*.result
if [ "$seconds" -eq "$total_seconds" ]; then
  for target in "${targets[@]}"; do fuzz "$target" & done
  wait
else
  for target in "${targets[@]}"; do fuzz "$target"; done
fi

status=0
for target in "${targets[@]}"; do
  if [ "$(cat "$build/$target.result")" = FAILED ]; then
    tail -n 60 "$build/$target.log" >&2
    echo "fuzz: $target FAILED (log: $build/$target.log, input: $build/artifacts/)" >&2
    status=1
  else
    cat "$build/$target.result"
  fi
done
exit "$status"
