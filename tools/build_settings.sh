# The build settings every script of the game shares; source it, then call
# generator_for with the build folder.
#
#   generator  CMake's generator for that folder: the one it was made with,
#              else Ninja when it is installed, else CMake's default (make)
#   jobs       parallel build and test jobs: GAME_JOBS, else every core

jobs="${GAME_JOBS:-$(nproc)}"

generator_for() {
  generator=()
  if [ -f "$1/CMakeCache.txt" ]; then return 0; fi
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
}
