#!/usr/bin/env bash
# Installs what is needed, checks the layout of the sources, builds, and runs
# the whole test suite in three trees: everything (unit tests, the plug-in host
# test, the window programs, the galleries, the Standalone app and the
# converter's window) under AddressSanitizer and UndefinedBehaviorSanitizer with
# assertions on; the fuzz targets of the file readers (clang) for a fixed number
# of inputs; the tests that start threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

# The layout of every source first: it takes seconds, the builds below take minutes.
bash scripts/check-format.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
# The trees' options are the configure presets of CMakePresets.json (the
# sanitizer trees keep line tables only).
started=$SECONDS
took() { echo "== $1: $(( SECONDS - started )) s"; started=$SECONDS; }
# On CI a tree goes once its tests have passed: the run then needs the disk of one
# tree at a time (the AddressSanitizer tree alone takes about 4 GB).
passed() { if [ "${CI:-}" = true ]; then rm -rf "$1"; fi; }

# Everything under AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests,
# the plug-in host test (the built VST3 and LV2 bundles loaded, played and
# destroyed), the window programs on virtual displays, the Standalone start, the
# converter's window, and the benchmarks' build.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
took "AddressSanitizer tree, built and tested"
passed build-asan

# One libFuzzer target per reader of outside files, run for a fixed number of
# inputs. libFuzzer needs clang; this tree builds the fuzz targets only (with
# clang the sanitized plug-in bundles would need a shared sanitizer runtime).
# They link the code below the interface only (the skin layout and news readers
# excepted).
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz.sh build-fuzz
took "fuzz tree, built and run"
passed build-fuzz

# Every test of the test files whose tests start threads (THUD_THREADED_TEST_SOURCES
# in tests/CMakeLists.txt), under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
# Without address-space randomisation (inherited by every test ctest starts): some
# kernels randomise more than ThreadSanitizer can map.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    setarch "$(uname -m)" -R ctest --test-dir build-tsan -j "$jobs" --output-on-failure
took "ThreadSanitizer tree, built and tested"
passed build-tsan
