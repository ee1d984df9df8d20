#!/usr/bin/env bash
# Looks in the built game for each hardening feature that the build added
# (VUD_HARDENING, cmake/Hardening.cmake): a flag that got lost on its way to
# the compiler or the linker (a target's own options, a later flag that
# undoes it) leaves its mark missing here.
#
#   hardening_test.sh GAME FEATURE...
set -euo pipefail
game=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
readelf -hldW "$game" >"$tmp/headers"
readelf --dyn-syms -W "$game" >"$tmp/symbols"
failed=0
check() {
  local feature=$1 what=$2 pattern=$3 file=$4
  if grep -qE -- "$pattern" "$file"; then
    echo "$feature: yes ($what)"
  else
    echo "FAILED: $feature: no $what in $game" >&2
    failed=1
  fi
}
for feature in "$@"; do
  case "$feature" in
    stack-protector) check "$feature" "__stack_chk_fail" ' __stack_chk_fail(@|$)' "$tmp/symbols" ;;
    fortify) check "$feature" "fortified call (__*_chk)" ' __[a-z_]+_chk(@|$)' "$tmp/symbols" ;;
    pie) check "$feature" "position-independent type" 'Type: +DYN .*Position-Independent' "$tmp/headers" ;;
    relro) check "$feature" "GNU_RELRO segment" '^ *GNU_RELRO ' "$tmp/headers" ;;
    now) check "$feature" "immediate binding" '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' "$tmp/headers" ;;
    stack-clash | cf)
      [[ -f "$tmp/code" ]] || objdump -d --no-show-raw-insn "$game" >"$tmp/code"
      if [[ $feature == cf ]]; then
        check "$feature" "endbr64 at main's entry" '^ *[0-9a-f]+:\s+endbr64' \
          <(grep -A1 '<main>:$' "$tmp/code")
      else
        # The probe of each page of a frame larger than one page.
        check "$feature" "stack probe" '^ *[0-9a-f]+:\s+orq?\s+\$0x0,(0x[0-9a-f]+)?\(%rsp\)' "$tmp/code"
      fi
      ;;
    *) echo "FAILED: unknown feature $feature" >&2; failed=1 ;;
  esac
done
exit "$failed"
