#!/usr/bin/env bash
# Fails when a library writes a program global that core/include/core/
# globals.h gives to another one (its "Written by" headings). A write is an
# assignment to the global or one of its elements, ++ or --, a mutating
# member call on it (.reset(), .assign(), ...) or a move from it. What a
# pointer global refers to (*G = ..., G->field) is that object's, not the
# global's; core/src/globals.cpp defines and resets them all. Found by the
# text, so a local of the same name that is assigned without its declaration
# is taken for the global: give it another name.
#
#   scripts/check-global-writers.sh [TOP]         check
#   scripts/check-global-writers.sh --list [TOP]  each global, its owner and
#                                                 the libraries that write it
set -euo pipefail
list=0
if [[ "${1:-}" == --list ]]; then
  list=1
  shift
fi
top=${1:-$(dirname "$0")/..}
header=$top/core/include/core/globals.h
libraries=(core font widgets screens puzzle storage menus app)

# The libraries' sources with the line comments taken out, so that a comment
# naming a write is none.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lib in "${libraries[@]}"; do
  while IFS= read -r -d '' f; do
    rel=${f#"$top"/}
    [[ "$rel" == core/src/globals.cpp ]] && continue
    mkdir -p "$work/$(dirname "$rel")"
    sed 's://.*$::' "$f" >"$work/$rel"
  done < <(find "$top/$lib" \( -name '*.cpp' -o -name '*.h' \) -print0)
done

# "NAME OWNER" per global, OWNER "-" above the first heading.
owner=-
while IFS= read -r line; do
  if [[ "$line" =~ ^//\ Written\ by\ ([a-z]+) ]]; then
    owner=${BASH_REMATCH[1]}
  elif [[ "$line" =~ ^extern\ .*\(\*([A-Za-z_][A-Za-z0-9_]*)\)\(.*\)\; ]] ||
       [[ "$line" =~ ^extern\ .*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)\; ]]; then
    echo "${BASH_REMATCH[1]} $owner"
  fi
done <"$header" >"$work/globals"

failed=0
while read -r g owner; do
  not_member='(?<![\w.>:*])(?<!\*\s)'
  index='(?:\[[^]\n]*\])*'
  write="${not_member}\b$g$index\s*(?:(?:[-+*/%|&^]|<<|>>)?=(?!=)|\+\+|--)"
  write+="|(?:\+\+|--)\s*\b$g\b"
  write+="|${not_member}\b$g\s*\.\s*(?:reset|clear|assign|resize|push_back|emplace_back|pop_back|insert|emplace|erase|swap)\s*\("
  write+="|std::(?:swap|exchange)\(\s*$g\b|std::move\(\s*$g\s*\)"
  # A local's declaration: a type (or a template's closing >) before the name.
  declaration="(?:\b(?!return\b|else\b|case\b|do\b)[A-Za-z_][\w:]*(?:<[^;()]*>)?|>)\s*[&*]*\s+$g\s*(?:=|\{)"
  writers=$(cd "$work" && grep -rnP "$write" . | grep -vP "^[^:]+:[0-9]+:(?=.*?$declaration)" || true)
  libs=$(sed -n 's:^\./\([a-z]*\)/.*:\1:p' <<<"$writers" | sort -u | tr '\n' ' ')
  if ((list)); then
    printf '%-30s %-8s %s\n' "$g" "$owner" "${libs:--}"
    continue
  fi
  while IFS= read -r hit; do
    [[ -z "$hit" ]] && continue
    lib=$(sed 's:^\./\([a-z]*\)/.*:\1:' <<<"$hit")
    if [[ "$lib" != "$owner" ]]; then
      where=$(cut -d: -f1,2 <<<"${hit#./}")
      echo "$where: writes $g, which globals.h gives to ${owner/#-/no library}" >&2
      failed=1
    fi
  done <<<"$writers"
done <"$work/globals"
exit "$failed"
