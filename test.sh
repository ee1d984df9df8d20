#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier
# (unit, window, e2e). Without a display the tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest_args=(--test-dir build --output-on-failure -j"$(nproc)" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ctest "${ctest_args[@]}"
fi
exec ctest "${ctest_args[@]}"
