#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: first the unit
# tests under AddressSanitizer and UndefinedBehaviorSanitizer (built with clang,
# in the same tree as the fuzz targets of the file readers, which then run for a
# fixed number of inputs), then every test (unit tests with assertions on, the
# plug-in host test, the Standalone app).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTHUD_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTHUD_BUILD_FUZZERS=ON \
      -DTHUD_BUILD_HOST_TEST=OFF -DTHUD_BUILD_BENCHMARKS=OFF
cmake --build build-asan --target thud_tests thud_fuzzers -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
bash scripts/fuzz.sh build-asan

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
