#!/usr/bin/env bash
# Times ./run.sh on a built tree up to the game: with DISPLAY unset the game
# ends at once with its message (exit status 1), so a run's time is run.sh's
# own work plus the game's start up to its display check, which the game
# alone is timed for as well. Also times run.sh's two steps before the game
# on their own. A first, untimed run.sh builds what is missing.
#
#   scripts/time-run.sh [RUNS [TREE]]    5 runs of this tree unless told
set -euo pipefail
export LC_ALL=C
runs=${1:-5}
tree=$(cd "${2:-$(dirname "$0")/..}" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The seconds one command takes; it must end as the game does without a display.
seconds() {
  local start=${EPOCHREALTIME/./} status=0
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$@" >"$home/out" 2>&1 || status=$?
  local end=${EPOCHREALTIME/./}
  if [[ $1 == */vudivudover || $1 == */run.sh ]] &&
     { ((status != 1)) || ! grep -q 'no display to show the game on' "$home/out"; }; then
    echo "time-run: $* did not end as the game does without a display:" >&2
    cat "$home/out" >&2
    exit 1
  fi
  printf '%d.%06d\n' $(((end - start) / 1000000)) $(((end - start) % 1000000))
}

# "median (every run)" of RUNS runs of a command.
median() {
  local times=() i
  for ((i = 0; i < runs; ++i)); do times+=("$(seconds "$@")"); done
  local sorted
  mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
  printf '%.2f s (%s)\n' "${sorted[$((runs / 2))]}" "$(printf '%.2f ' "${times[@]}" | sed 's/ $//')"
}

seconds "$tree/run.sh" >/dev/null
echo "$tree, $runs runs, median (each):"
echo "  run.sh up to the game's end: $(median "$tree/run.sh")"
echo "  the game alone:              $(median "$tree/build/app/vudivudover")"
echo "  scripts/install-deps.sh:     $(median "$tree/scripts/install-deps.sh")"
echo "  the game's no-op build:      $(median cmake --build "$tree/build" --target vudivudover)"
