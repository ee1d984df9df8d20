#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier
# (unit, window, e2e). Without a display the tests run under Xvfb. Then the
# unit and window tiers run once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --test
# A new build folder takes Ninja, as run.sh's does; one made before keeps
# its generator. run.sh's folder builds no tests until this turns them on.
new_folder() { [[ -f "$1/CMakeCache.txt" ]] || echo -GNinja; }
cmake -S . -B build $(new_folder build) -DCMAKE_BUILD_TYPE=Release -DVUD_TESTS=ON -DVUD_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest_args=(--output-on-failure -j"$(nproc)" "$@")
status=0
# CI (CI=true, .ci/run): the style step, on the build just made.
[[ ${CI:-} != true ]] || ./scripts/check-style.sh build || status=$?
with_display() {
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
  else
    "$@"
  fi
}
with_display ctest --test-dir build "${ctest_args[@]}" || status=$?

# Leaks are looked for in the unit tier only: SDL's D-Bus connection and the
# GL driver keep memory to the end of a window test. The tests that watch the
# game's frames preload a small library of ours ahead of the sanitizer's
# runtime, which it then has to accept. The close tests of the real game stay
# out: a sanitized game starts slower than their time limits.
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1 and line tables only: about half the compile time of -O2 -g, and the
# sanitizers' reports still name the lines. The test programs' own code at
# -O0: it compiles in about half the time, and the two tiers run only a few
# seconds longer.
cmake -S . -B build-asan $(new_folder build-asan) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUD_BENCH=OFF "-DVUD_TEST_TIERS=unit;window" \
  "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DVUD_TEST_CODE_FLAGS=-O0 >/dev/null
cmake --build build-asan -j"$(nproc)"
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit "${ctest_args[@]}" || status=$?
ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1 \
  with_display ctest --test-dir build-asan -L window -E '^CloseWindowTest[.]' "${ctest_args[@]}" ||
  status=$?
exit "$status"
