#!/usr/bin/env bash
# Runs every fuzz target of a build tree (configured with THUD_BUILD_FUZZERS=ON) for a fixed
# number of inputs, starting from the committed seed corpus. Any finding (crash, hang,
# sanitizer report, out-of-memory) makes this fail; libFuzzer leaves the input as
# crash-*/timeout-*/oom-* in the work folder it prints.
#   bash scripts/fuzz.sh [build tree] [inputs per target]   (default tree: build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

tree="${1:-build-fuzz}"
runs="${2:-${THUD_FUZZ_RUNS:-1000}}"
work="$(mktemp -d "${TMPDIR:-/tmp}/thud-fuzz-XXXXXX")"

for name in HostChunk StateXml Subs Eq Curve Click MidiMap Settings SkinLayout Thud1Preset NewsJson Image; do
    mkdir -p "$work/$name"
    echo "fuzzing $name: $runs inputs"
    # New inputs go to the work folder; the committed corpus is only read.
    (cd "$work" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$OLDPWD/$tree/tests/fuzz/thud_fuzz_$name" -runs="$runs" -seed=1 -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=512 \
            -print_final_stats=1 "$work/$name" "$OLDPWD/tests/fuzz/corpus/$name" > "$work/$name.log" 2>&1) || {
        tail -n 60 "$work/$name.log"
        echo "fuzz target $name found a problem; see $work"
        exit 1
    }
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$work/$name.log" | tr '\n' ' ' || true
    echo
done

rm -rf "$work"
