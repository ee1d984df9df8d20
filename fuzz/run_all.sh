#!/usr/bin/env bash
# Runs every fuzzer built in build-fuzz for SECONDS each, JOBS at a time (1
# unless told), each pinned to a core of this process's own set when taskset
# is there. New inputs go to a scratch folder, never into fuzz/corpus.
# Builds nothing. Environment: BUILD (default build-fuzz), SCRATCH (default a
# new folder under /tmp), FUZZ_EXCLUDE (seed file names to leave out, e.g.
# reproducers of faults not mended yet).
#   usage: fuzz/run_all.sh SECONDS [JOBS]
set -uo pipefail

secs=${1:?usage: fuzz/run_all.sh SECONDS [JOBS]}
jobs=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz}
scratch=${SCRATCH:-$(mktemp -d /tmp/vud-fuzz-run.XXXXXX)}
exclude=" ${FUZZ_EXCLUDE:-} "

fuzzers=()
for f in "$build"/fuzz/fuzz_*; do
  [[ -x $f && -f $f ]] && fuzzers+=("$f")
done
[[ ${#fuzzers[@]} -gt 0 ]] || { echo "run_all: no fuzzers in $build/fuzz (configure with -DVUD_FUZZ=ON)" >&2; exit 2; }

# The cores this process may use, one per running fuzzer.
cores=()
if command -v taskset >/dev/null; then
  list=$(taskset -cp $$ | sed 's/.*: //')
  IFS=, read -ra parts <<<"$list"
  for p in "${parts[@]}"; do
    if [[ $p == *-* ]]; then
      for ((c = ${p%-*}; c <= ${p#*-}; c++)); do cores+=("$c"); done
    else
      cores+=("$p")
    fi
  done
fi

run_one() {  # fuzzer slot
  local exe=$1 slot=$2 name=${1##*/fuzz_}
  local dir=$scratch/$name
  mkdir -p "$dir/new" "$dir/seeds"
  for s in "$root/fuzz/corpus/$name"/*; do
    [[ -f $s && $exclude != *" ${s##*/} "* ]] && cp "$s" "$dir/seeds/"
  done
  local pin=()
  [[ ${#cores[@]} -gt 0 ]] && pin=(taskset -c "${cores[$((slot % ${#cores[@]}))]}")
  (cd "$dir" && "${pin[@]}" "$exe" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=25 \
     -print_final_stats=1 -artifact_prefix="$dir/" "$dir/new" "$dir/seeds" >"$dir/log" 2>&1)
  echo $? >"$dir/rc"
}

slot=0
for exe in "${fuzzers[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n; done
  run_one "$exe" "$slot" &
  slot=$((slot + 1))
done
wait

printf '%-10s %12s %8s %8s  %s\n' target executions corpus new result
status=0
for exe in "${fuzzers[@]}"; do
  name=${exe##*/fuzz_}
  dir=$scratch/$name
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  corp=$(grep -o 'corp: [0-9]*' "$dir/log" | tail -1 | grep -o '[0-9]*')
  new=$(find "$dir/new" -type f | wc -l)
  found=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | sort)
  result="nothing found"
  if [[ -n $found || $(cat "$dir/rc") != 0 ]]; then
    result="FOUND: ${found:-exit $(cat "$dir/rc")} (see $dir/log)"
    status=1
  fi
  printf '%-10s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "${corp:-?}" "$new" "$result"
done
echo "scratch: $scratch"
exit $status
