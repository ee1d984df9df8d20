#!/usr/bin/env bash
# Fails when a program's own objects define a function or variable that a
# static library it links defines too, whether or not this build's linker
# took the library's copy (cmake/LinkCheck.cmake says why, and writes the
# manifest read here).
#
#   scripts/check-link-symbols.sh BUILD/link_check.txt
set -euo pipefail
manifest=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t objects < <(sed -n 's/^object //p' "$manifest")
mapfile -t libraries < <(sed -n 's/^library //p' "$manifest" | LC_ALL=C sort -u)
if ((${#objects[@]} == 0 || ${#libraries[@]} == 0)); then
  echo "check-link-symbols: no program in $manifest" >&2
  exit 1
fi

# "FILE NAME" per strong definition (an archive's members count as the
# archive). Weak and unique ones (inline functions, templates) may come twice.
strong() {
  nm -A -P -g --defined-only "$@" |
    awk '$3 ~ /^[TDBR]$/ { f = $1; sub(/(\[[^]]*\])?:$/, "", f); print f, $2 }'
}
strong "${libraries[@]}" >"$work/libraries"
strong "${objects[@]}" >"$work/objects"

awk -v libs="$work/libraries" -v own="$work/objects" '
  FILENAME == libs { defined[$1, $2] = 1; next }
  FILENAME == own { syms[$1] = syms[$1] " " $2; next }
  function check(   i, j, k, n, s) {
    if (name == "") return
    ++programs
    for (i = 1; i <= nobj; ++i) {
      n = split(syms[obj[i]], s, " ")
      for (j = 1; j <= n; ++j)
        for (k = 1; k <= nlib; ++k)
          if ((lib[k], s[j]) in defined) {
            f = lib[k]; sub(/.*\//, "", f)
            printf "%s defines %s, which %s defines too\n", name, s[j], f
            ++clashes
          }
    }
  }
  $1 == "program" { check(); name = $2; nobj = nlib = 0; next }
  $1 == "object" { obj[++nobj] = $2; next }
  $1 == "library" { lib[++nlib] = $2; next }
  END {
    check()
    if (clashes) exit 1
    printf "check-link-symbols: %d programs define nothing that a library they link defines\n", programs
  }
' "$work/libraries" "$work/objects" "$manifest" | c++filt
