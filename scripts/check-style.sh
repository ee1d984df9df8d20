#!/usr/bin/env bash
# CI's style step; test.sh runs it when CI=true, once build/ is built.
# Fails on a difference from .clang-format (once the format is switched on
# below) and on a clang-tidy finding in a changed file. Compiler warnings
# fail CI's build itself (-Werror).
#   scripts/check-style.sh [--since REV | --all] [BUILD_DIR]
# --since REV: the files changed since the merge-base with REV, uncommitted
# changes included; --all: every file (about 15 minutes of CPU).
set -euo pipefail
cd "$(dirname "$0")/.."

# Off until the one commit that applies .clang-format to the whole tree,
# which sets it to on.
format_check=on

since="" all=0
while (($#)); do
  case "$1" in
    --since) since=$2; shift 2 ;;
    --all) all=1; shift ;;
    -*) echo "check-style: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
scripts/install-deps.sh --style
clang_tidy=${CLANG_TIDY:-clang-tidy}
status=0
started=$SECONDS

if [[ $format_check == on ]]; then
  scripts/format.sh --check || status=1
fi

sources=(-- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' ':!:fuzz/corpus/')
# "Changed", without --since or --all: the files of the commits since the
# first parent of the newest landing (the newest merge on HEAD's
# first-parent line; a merge of main into a branch is no landing), that
# landing's own included, and of uncommitted changes.
# Without such a merge, HEAD's own commit; without history (a clone of depth
# 1), nothing. A commit whose message has the line "Format-only: yes" (the
# one that applies .clang-format to the tree) changes no file here.
changed_files() {
  if ((all)); then
    git ls-files "${sources[@]}"
    return
  fi
  local base="" landing
  if [[ -n $since ]]; then
    base=$(git merge-base "$since" HEAD)
  else
    landing=$(git log --first-parent --merges --format='%H %s' HEAD |
                grep -vE "^[0-9a-f]+ Merge (remote-tracking )?branch '(origin/)?main'" |
                head -n 1 | cut -d' ' -f1) || true
    if [[ -n $landing ]] && git rev-parse -q --verify "$landing^1" >/dev/null; then
      base=$landing^1
    elif git rev-parse -q --verify HEAD^1 >/dev/null; then
      base=HEAD^1
    else
      echo "check-style: no history to tell changed files by; clang-tidy skipped" >&2
      return
    fi
  fi
  { git log --no-merges --format= --name-only --invert-grep --grep='^Format-only: yes$' \
      "$base..HEAD" "${sources[@]}"
    git diff --name-only HEAD "${sources[@]}"
  } | sort -u | while read -r f; do [[ -z $f || ! -f $f ]] || echo "$f"; done
}
mapfile -t changed < <(changed_files)

db=$build/compile_commands.json
if ((${#changed[@]})) && [[ ! -f $db ]]; then
  echo "check-style: $db is missing; configure $build first" >&2
  exit 2
fi
root=$PWD
declare -A want  # the changed files, absolute
for f in "${changed[@]}"; do want[$root/$f]=1; done
mapfile -t entries < <(grep -o '"file": "[^"]*"' "$db" 2>/dev/null | cut -d'"' -f4 | sort -u)
declare -A entry unity_of
for e in "${entries[@]}"; do entry[$e]=1; done
# A test program's files are built in unity batches, which include them.
for e in "${entries[@]}"; do
  [[ $e == */Unity/unity_* ]] || continue
  while read -r inc; do unity_of[$inc]=$e; done < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$e")
done
# The unit that compiles a file: the file itself, the batch that includes it
# or, for a header, a unit of a file that includes it (three levels up), its
# own .cpp first: a declaration's checks look at its definition too.
unit_of() {
  local f=$1 depth=${2:-0} name=${1##*/} stem includers inc
  if [[ -n ${entry[$root/$f]:-} ]]; then echo "$root/$f"; return; fi
  if [[ -n ${unity_of[$root/$f]:-} ]]; then echo "${unity_of[$root/$f]}"; return; fi
  [[ $f == *.h || $f == *.hpp ]] && ((depth < 3)) || return 1
  includers=$(git grep -l -E "#include [\"<]([^\">]*/)?${name//./\\.}[\">]" "${sources[@]}") ||
    return 1
  stem="(^|/)${name%.*}[.]c"
  for inc in $(grep -E "$stem" <<<"$includers" || true) $(grep -vE "$stem" <<<"$includers" || true); do
    unit_of "$inc" $((depth + 1)) && return
  done
  return 1
}
units=()
declare -A queued
for f in "${changed[@]}"; do
  if u=$(unit_of "$f"); then
    [[ -n ${queued[$u]:-} ]] || units+=("$u")
    queued[$u]=1
  else
    echo "check-style: no unit of $build compiles $f; not checked" >&2
  fi
done

findings=0
if ((${#units[@]})); then
  # The unity batches, the longest, first: the last to start ends soonest.
  # (grep's "no match" must not end the list: errexit reaches in here.)
  mapfile -t units < <(printf '%s\n' "${units[@]}" | { grep /Unity/ || true; }
                       printf '%s\n' "${units[@]}" | { grep -v /Unity/ || true; })
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  printf '%s\n' "${units[@]}" |
    xargs -d '\n' -n1 -P"$(nproc)" bash -c \
      '"$0" -p "$1" --quiet --extra-arg=-Wno-unknown-warning-option "$3" >"$2/${3//\//_}.txt" 2>&1 || true' \
      "$clang_tidy" "$build" "$out"
  # Keep the diagnostics in the changed files (with their notes and code
  # lines) and every error; a header's path may hold "dir/../".
  printf '%s\n' "${!want[@]}" >"$out/want"
  cat "$out"/*.txt | awk -v wantfile="$out/want" '
    BEGIN { while ((getline f < wantfile) > 0) want[f] = 1 }
    match($0, /^[^ :]+:[0-9]+:[0-9]+: (warning|error|note): /) {
      path = substr($0, 1, index($0, ":") - 1)
      while (sub(/\/[^\/]+\/\.\.\//, "/", path)) {}
      if ($0 !~ /: note: /) {  # a note goes with the diagnostic before it
        key = path substr($0, index($0, ":"))
        keep = ((path in want) || $0 ~ /: error: /) && !(key in seen)
        seen[key] = 1
        if (keep) n++
      }
    }
    /^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$/ { keep = 0; next }
    /^Error while processing/ { keep = 1; n++ }
    keep { print }
    END { exit n > 0 }' >"$out/kept" || findings=1
  cat "$out/kept"
fi
((findings)) && status=1
echo "check-style: format ${format_check}; clang-tidy on ${#changed[@]} changed files" \
     "(${#units[@]} units): $( ((findings)) && echo findings || echo clean);" \
     "$((SECONDS - started)) s" >&2
exit "$status"
