#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier
# (unit, window, e2e). Without a display the tests run under Xvfb. Then the
# unit tier runs once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest_args=(--output-on-failure -j"$(nproc)" "$@")
status=0
if [[ -z "${DISPLAY:-}" ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ctest --test-dir build "${ctest_args[@]}" ||
    status=$?
else
  ctest --test-dir build "${ctest_args[@]}" || status=$?
fi

# The window tier stays out: a forked message box stalls in the sanitizer's
# allocator.
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUD_BENCH=OFF -DVUD_TEST_TIERS=unit \
  "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" >/dev/null
cmake --build build-asan -j"$(nproc)"
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit "${ctest_args[@]}" || status=$?
exit "$status"
