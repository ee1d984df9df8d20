#!/usr/bin/env bash
# Writes djpeg's rendering of each JPEG of the public decoder suites
# (../shared/corpus/jpeg, or the folder given) as a gzipped PPM into
# tests/unit/platform/data/corpus/: the independent decoder's pixels that the
# unit tier compares the game's with. Run it again only when the suite
# changes; djpeg comes with scripts/install-deps.sh --tools.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-../shared/corpus}
out=tests/unit/platform/data/corpus
mkdir -p "$out"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for f in "$corpus"/jpeg/*.jpg; do
  name=$(basename "$f" .jpg)
  # djpeg's defaults are the game's: the accurate integer transform and
  # smooth upsampling of the colour.
  if djpeg -pnm -outfile "$tmp" "$f" 2>/dev/null; then
    gzip -9n <"$tmp" >"$out/$name.ppm.gz"
    echo "$out/$name.ppm.gz"
  else
    rm -f "$out/$name.ppm.gz"
    echo "$f: djpeg refuses it, no reference" >&2
  fi
done
