#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it. On a
# built tree it hands over at once: a build folder already configured for
# Release is not configured again (the build re-runs CMake itself where a
# CMakeLists.txt changed), and Ninja finds that nothing is to be done in a
# few stats. A build folder made before with another generator keeps it.
# Only what building and playing need is installed: a new build folder
# leaves out the tests and benchmarks (test.sh turns them on).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt 2>/dev/null ||
   [[ ! -f build/build.ninja && ! -f build/Makefile ]]; then
  new_folder() { [[ -f "$1/CMakeCache.txt" ]] || echo -GNinja -DVUD_TESTS=OFF -DVUD_BENCH=OFF; }
  cmake -S . -B build $(new_folder build) -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j"$(nproc)" --target vudivudover
exec ./build/app/vudivudover "$@"
