#!/usr/bin/env bash
# Installs what is needed, checks the layout of the sources, builds, and runs
# the whole test suite in three trees: everything (unit tests, the plug-in host
# test, the window programs, the galleries, the Standalone app and the
# converter's window) under AddressSanitizer and UndefinedBehaviorSanitizer with
# assertions on; the fuzz targets of the file readers (clang) for a fixed number
# of inputs; the threaded suites under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

# The layout of every source first: it takes seconds, the builds below take minutes.
bash scripts/check-format.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
# The sanitizer trees keep line tables only: reports still name files and lines,
# and the trees build and link in far less time than with full debug information.
line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
started=$SECONDS
took() { echo "== $1: $(( SECONDS - started )) s"; started=$SECONDS; }

# Everything under AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests,
# the plug-in host test (the built VST3 and LV2 bundles loaded, played and
# destroyed), the window programs on virtual displays, the Standalone start, the
# converter's window, and the benchmarks' build.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTHUD_SANITIZE=ON "${line_tables[@]}" \
      -DTHUD_BUILD_HOST_TEST=ON -DTHUD_BUILD_BENCHMARKS=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
took "AddressSanitizer tree, built and tested"

# One libFuzzer target per reader of outside files, run for a fixed number of
# inputs. libFuzzer needs clang; this tree builds the fuzz targets only (with
# clang the sanitized plug-in bundles would need a shared sanitizer runtime).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTHUD_SANITIZE=ON "${line_tables[@]}" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTHUD_BUILD_FUZZERS=ON \
      -DTHUD_BUILD_HOST_TEST=OFF -DTHUD_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target thud_fuzzers -j "$jobs"
bash scripts/fuzz.sh build-fuzz
took "fuzz tree, built and run"

# The suites whose objects run threads of their own, under ThreadSanitizer: a
# processor built, restored and destroyed off the message thread, the audio
# thread's hand-over to the message thread, loaders, renderers and lists.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTHUD_TSAN=ON "${line_tables[@]}" \
      -DTHUD_BUILD_HOST_TEST=OFF -DTHUD_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --target thud_threaded_tests -j "$jobs"
# Without address-space randomisation: some kernels randomise more than TSan can map.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" setarch "$(uname -m)" -R ./build-tsan/tests/thud_threaded_tests \
    --gtest_filter='AudioThread*:Thud2AudioProcessorPresetsTest*:PluginPresetManagerTest*:MidiControllableActionTest*:ThudMidiLearnTest*:ThudClickTest*:ThudEnvelopeTest*:ThudWholeSoundRenderer*:ThudPresetsBrowserContentsListsTest*:GlobalSettings*:Thud2EditorTest.ValuesFromAnotherThread*:Thud2EditorTest.RestoreRefreshes*:EditorNews*'
took "ThreadSanitizer tree, built and tested"
