#!/usr/bin/env bash
# Applies .clang-format to the project's C and C++ sources, or with --check
# names those that differ from it and fails. Without FILE arguments: every
# such file git tracks (build folders and generated sources are not
# tracked; the fuzz corpus holds no sources).
#   scripts/format.sh [--check] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' ':!:fuzz/corpus/')
fi
((${#files[@]})) || exit 0
if ((check)); then
  # --dry-run -Werror: one warning a differing line, and a failing status.
  printf '%s\0' "${files[@]}" |
    xargs -0 -P"$(nproc)" -n 32 "$clang_format" --dry-run -Werror --ferror-limit=3 || {
    echo "format.sh: these files differ from .clang-format; scripts/format.sh FILE... applies it" >&2
    exit 1
  }
else
  printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 32 "$clang_format" -i
fi
