#!/usr/bin/env bash
# The sanitizer stages of the test suite:
#  1. AddressSanitizer + UndefinedBehaviorSanitizer (clang) over the whole suite,
#     and each libFuzzer target for a bounded time (SABRO_FUZZ_SECONDS, default 60);
#  2. ThreadSanitizer over the test where the audio thread plays while the message
#     thread edits, switches programs, saves, restores and opens editors.
# The long-run test simulates SABRO_LONG_RUN_MINUTES of host time, 5 here unless
# set (the sanitizers slow it down many times; the plain suite's default is 60).
# The hand-over test of the learnt controllers tries SABRO_HANDOVER_ARRIVALS_PER_PLACE
# of its three controllers at each place, 1 here unless set (every place and every
# controller still runs; the plain suite tries all three at every place).
# The tests run side by side, SABRO_TEST_JOBS at a time (one per core), and the
# fuzz targets too, up to one per core, each for its own SABRO_FUZZ_SECONDS.
# `run-sanitizers.sh --settings` prints the settings a run would use, and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

fuzz_seconds="${SABRO_FUZZ_SECONDS:-60}"
long_run_minutes="${SABRO_LONG_RUN_MINUTES:-5}"
arrivals_per_place="${SABRO_HANDOVER_ARRIVALS_PER_PLACE:-1}"
jobs="${SABRO_TEST_JOBS:-$(nproc)}"
fuzz_targets=(StateStream:stream StateRestore:state PresetFile:preset MidiInput:midi)
fuzz_jobs=$(( jobs < ${#fuzz_targets[@]} ? jobs : ${#fuzz_targets[@]} ))
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

echo "Fuzzing: ${fuzz_seconds} s per target (SABRO_FUZZ_SECONDS)"
if [ -n "${SABRO_LONG_RUN_MINUTES:-}" ]; then
    echo "Long-run test: ${long_run_minutes} simulated minutes (SABRO_LONG_RUN_MINUTES as set)"
else
    echo "Long-run test: ${long_run_minutes} simulated minutes (SABRO_LONG_RUN_MINUTES unset: 5 under the sanitizers)"
fi
echo "Hand-over of the learnt controllers: ${arrivals_per_place} of 3 controllers at each place (SABRO_HANDOVER_ARRIVALS_PER_PLACE)"
echo "Tests side by side: ${jobs}, fuzz targets: ${fuzz_jobs} (SABRO_TEST_JOBS)"
[ "${1:-}" != --settings ] || exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ SABRO_BUILD_DIR=build-asan bash tools/build.sh \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DSABRO_SANITIZE=address;undefined" -DSABRO_FUZZ=ON \
    -DSABRO_BUILD_BENCHMARKS=OFF -DSABRO_BUILD_TOOLS=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export SABRO_LONG_RUN_MINUTES="$long_run_minutes"
export SABRO_HANDOVER_ARRIVALS_PER_PLACE="$arrivals_per_place"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"

(cd build-asan && "${display[@]}" ctest --output-on-failure --timeout 900 --parallel "$jobs" -LE "stress")
(cd build-asan && "${display[@]}" ctest --output-on-failure --timeout 900 --parallel "$jobs" -L "stress")

# One fuzz target: its run's figures, and its log and failing input when it finds one.
fuzz() {
    local name="${1%%:*}" seeds="$root/tests/fuzz/corpus/${1##*:}" work log status
    work=$(mktemp -d)
    log=$(mktemp)
    set +e
    "${display[@]}" "build-asan/tests/fuzz/Fuzz$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=6144 \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds" >"$log" 2>&1
    status=$?
    set -e
    {
        echo "-- Fuzz$name"
        grep -E "stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY" "$log" || true
        if [ "$status" -ne 0 ]; then
            tail -60 "$log"
            echo "Fuzz$name found a failing input (kept in $work)"
        fi
    } >"$log.report"
    [ "$status" -ne 0 ] || rm -rf "$work"
    rm -f "$log"
    mv "$log.report" "$2"
    return "$status"
}

# The targets run side by side, each on a core of its own, so each gets the same
# time as one alone; their reports are printed in order once each batch is done.
echo "== Fuzzing, ${fuzz_seconds} s per target, ${fuzz_jobs} at a time"
reports=$(mktemp -d)
failed=0
for ((first = 0; first < ${#fuzz_targets[@]}; first += fuzz_jobs)); do
    pids=()
    for target in "${fuzz_targets[@]:first:fuzz_jobs}"; do
        fuzz "$target" "$reports/${target%%:*}" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
done
for target in "${fuzz_targets[@]}"; do
    cat "$reports/${target%%:*}"
done
rm -rf "$reports"
[ "$failed" -eq 0 ] || exit 1

echo "== ThreadSanitizer"
CC=clang CXX=clang++ SABRO_BUILD_DIR=build-tsan SABRO_BUILD_TARGETS=SabroStressTests bash tools/build.sh \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSABRO_SANITIZE=thread \
    -DSABRO_BUILD_BENCHMARKS=OFF -DSABRO_BUILD_TOOLS=OFF

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
(cd build-tsan && "${display[@]}" ctest --output-on-failure --timeout 900 --parallel "$jobs" -L "stress")
