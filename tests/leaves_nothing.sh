#!/usr/bin/env bash
# Runs a command (a run of the test suite) with temporary folders of its own,
# TMPDIR and TMUX_TMPDIR (where tmux keeps the sockets of its servers), and
# fails when the command leaves anything behind there: a file, a folder, a
# socket, or a process still running whose command line names them. The
# folders go afterwards, whatever the outcome, so that not even a test that
# crashed leaves anything in the machine's own temporary folder.
#
#   tests/leaves_nothing.sh ctest --test-dir build -j 8
#
# The command's own status is passed on; a clean run with something left
# behind ends with status 1.
set -uo pipefail

# Short, so that a path the game shows on its 80 columns fits there.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vk.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
# Other users may pass through (not list it): the host's tests run it as
# another user on a folder of that user's in here.
chmod 711 "$scratch"
mkdir "$scratch/tmp" "$scratch/tmux"

TMPDIR="$scratch/tmp" TMUX_TMPDIR="$scratch/tmux" "$@"
status=$?

# The processes whose command line or environment names the folders: a
# tmux server, a game or a host that a test started and never ended. The
# pattern's first character in brackets keeps grep from finding itself.
lingering() {
  grep -lsG -- "[${scratch:0:1}]${scratch:1}/" /proc/[0-9]*/cmdline /proc/[0-9]*/environ |
    sed -n 's|^/proc/\([0-9]*\)/.*|\1|p' | sort -u
}

# A test's last processes (a game handing its character off after a hang-up)
# may still be ending: they have 20 seconds.
pids=$(lingering)
for _ in $(seq 200); do
  [ -z "$pids" ] && break
  sleep 0.1
  pids=$(lingering)
done

left=$(cd "$scratch" && find tmp tmux -mindepth 1 -maxdepth 2 | sort)
if [ -n "$left" ] || [ -n "$pids" ]; then
  echo "leaves_nothing: the run left this behind in its temporary folders:" >&2
  [ -n "$left" ] && sed 's/^/  /' <<<"$left" >&2
  for pid in $pids; do
    echo "  process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    kill -KILL "$pid" 2>/dev/null
  done
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
