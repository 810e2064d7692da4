#!/usr/bin/env bash
# How long ./run-tests takes against a plain build, each from a fresh clone,
# with the same generator and jobs (Ninja when it is there, every core or
# GAME_JOBS): `cmake -S . -B b && cmake --build b -j JOBS` (after `npm ci` in
# serve/, untimed, so that the host is built too) and `./run-tests` (which
# runs `npm ci` itself), in turn, plain build first, for each round. Prints
# every run's wall time with the load average before it, each round's ratio,
# and the medians.
#
#   bench/test_loop.sh [-n ROUNDS] [-c CPUS] [COMMIT]
#
#   -n ROUNDS  rounds of the pair (1)
#   -c CPUS    run both on those processors only (taskset -c, e.g. 0,1);
#              both then use as many jobs as there are processors in the list
#   -k DIR     keep each run's output in DIR
#   COMMIT     what to clone (HEAD of this repository)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds=1
cpus=""
keep=""
while getopts "n:c:k:" option; do
  case $option in
    n) rounds=$OPTARG ;;
    c) cpus=$OPTARG ;;
    k) keep=$OPTARG; mkdir -p "$keep" ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
commit=$(git -C "$root" rev-parse "${1:-HEAD}")

if [ ! -x /usr/bin/time ]; then
  echo "test_loop: needs /usr/bin/time (Debian package time)" >&2
  exit 1
fi
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-loop.XXXXXX")
# Open to others as a clone anywhere is: the host's tests run games as nobody.
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

# Clones the commit into $scratch/<name>; prints nothing.
clone() {
  rm -rf "${scratch:?}/$1"
  git clone --quiet --no-checkout "$root" "$scratch/$1"
  git -C "$scratch/$1" checkout --quiet "$commit"
}

# Runs a command in a clone, timed; prints its wall seconds, then the
# processor seconds it and all it started took (user and system).
timed() {
  local dir=$1 log=$2
  shift 2
  if ! (cd "$dir" && /usr/bin/time -f "%e %U %S" -o "$log.time" "${pin[@]}" "$@") >"$log" 2>&1; then
    if [ -n "$keep" ]; then cp "$log" "$keep/"; fi
    tail -n 40 "$log" >&2
    echo "test_loop: '$*' failed (log: $log)" >&2
    exit 1
  fi
  awk '{printf "%.1f %.0f\n", $1, $2 + $3}' "$log.time"
}

echo "commit $commit, ${cpus:-all} processors ($("${pin[@]}" nproc) jobs), $(date -u '+%Y-%m-%d %H:%M UTC')"
plain_times=()
loop_times=()
for round in $(seq "$rounds"); do
  clone plain
  if command -v npm >/dev/null; then (cd "$scratch/plain/serve" && npm ci --no-audit --no-fund >/dev/null); fi
  before=$(load)
  read -r plain plain_cpu < <(timed "$scratch/plain" "$scratch/plain.log" bash -c \
    'source tools/build_settings.sh && generator_for b && cmake -S . -B b "${generator[@]}" && cmake --build b -j "$jobs"')
  [ -n "$plain" ] || exit 1
  echo "round $round: plain build $plain s, $plain_cpu s of processor time (load before $before, after $(load))"
  rm -rf "${scratch:?}/plain"
  if [ -n "$keep" ]; then cp "$scratch/plain.log" "$keep/plain-$round.log"; fi

  clone loop
  before=$(load)
  read -r loop loop_cpu < <(timed "$scratch/loop" "$scratch/loop.log" ./run-tests)
  [ -n "$loop" ] || exit 1
  echo "round $round: ./run-tests $loop s, $loop_cpu s of processor time (load before $before, after $(load))," \
       "$(awk -v a="$loop" -v b="$plain" 'BEGIN {printf "%.2f", a / b}') x the plain build," \
       "$(awk -v a="$loop_cpu" -v b="$plain_cpu" 'BEGIN {printf "%.2f", a / b}') x its processor time"
  grep -E '^(fuzz: |run-tests: )' "$scratch/loop.log" | sed 's/^/  /'
  rm -rf "${scratch:?}/loop"
  if [ -n "$keep" ]; then cp "$scratch/loop.log" "$keep/run-tests-$round.log"; fi
  plain_times+=("$plain")
  loop_times+=("$loop")
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
plain=$(median "${plain_times[@]}")
loop=$(median "${loop_times[@]}")
echo "median of $rounds: plain build $plain s, ./run-tests $loop s, $(awk -v a="$loop" -v b="$plain" 'BEGIN {printf "%.2f", a / b}') x (load now $(load))"
