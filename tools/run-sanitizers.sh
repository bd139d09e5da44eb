#!/usr/bin/env bash
# The sanitizer stages of the test suite:
#  1. AddressSanitizer + UndefinedBehaviorSanitizer (clang) over the whole suite,
#     and each libFuzzer target for a bounded time (SABRO_FUZZ_SECONDS, default 60);
#  2. ThreadSanitizer over the test where the audio thread plays while the message
#     thread edits, switches programs, saves, restores and opens editors.
# The long-run test simulates SABRO_LONG_RUN_MINUTES of host time, 5 here unless
# set (the sanitizers slow it down many times; the plain suite's default is 60).
# `run-sanitizers.sh --settings` prints the times a run would use, and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

fuzz_seconds="${SABRO_FUZZ_SECONDS:-60}"
long_run_minutes="${SABRO_LONG_RUN_MINUTES:-5}"
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

echo "Fuzzing: ${fuzz_seconds} s per target (SABRO_FUZZ_SECONDS)"
if [ -n "${SABRO_LONG_RUN_MINUTES:-}" ]; then
    echo "Long-run test: ${long_run_minutes} simulated minutes (SABRO_LONG_RUN_MINUTES as set)"
else
    echo "Long-run test: ${long_run_minutes} simulated minutes (SABRO_LONG_RUN_MINUTES unset: 5 under the sanitizers)"
fi
[ "${1:-}" != --settings ] || exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ SABRO_BUILD_DIR=build-asan bash tools/build.sh \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DSABRO_SANITIZE=address;undefined" -DSABRO_FUZZ=ON \
    -DSABRO_BUILD_BENCHMARKS=OFF -DSABRO_BUILD_TOOLS=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export SABRO_LONG_RUN_MINUTES="$long_run_minutes"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"

(cd build-asan && "${display[@]}" ctest --output-on-failure --timeout 900 -LE "stress")
(cd build-asan && "${display[@]}" ctest --output-on-failure --timeout 900 -L "stress")

echo "== Fuzzing, ${fuzz_seconds} s per target"
for target in StateStream:stream StateRestore:state PresetFile:preset MidiInput:midi; do
    name="${target%%:*}"
    seeds="$root/tests/fuzz/corpus/${target##*:}"
    work=$(mktemp -d)
    log=$(mktemp)
    echo "-- Fuzz$name"
    set +e
    "${display[@]}" "build-asan/tests/fuzz/Fuzz$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=6144 \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds" >"$log" 2>&1
    status=$?
    set -e
    grep -E "stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -60 "$log"
        echo "Fuzz$name found a failing input"
        exit 1
    fi
    rm -rf "$work" "$log"
done

echo "== ThreadSanitizer"
CC=clang CXX=clang++ SABRO_BUILD_DIR=build-tsan SABRO_BUILD_TARGETS=SabroStressTests bash tools/build.sh \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSABRO_SANITIZE=thread \
    -DSABRO_BUILD_BENCHMARKS=OFF -DSABRO_BUILD_TOOLS=OFF

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
(cd build-tsan && "${display[@]}" ctest --output-on-failure --timeout 900 -L "stress")
