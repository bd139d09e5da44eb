#!/usr/bin/env bash
# tools/run-sanitizers.sh takes the long-run test's simulated minutes, the
# fuzzing time, the hand-over test's controllers per place and how many tests run
# side by side from the environment when they are set, and says what it uses;
# unset, the long run is 5 minutes and one controller is tried at each place.
set -euo pipefail
script="$1"

fail() { echo "FAIL: $*"; exit 1; }

settings=$(env -u SABRO_LONG_RUN_MINUTES -u SABRO_FUZZ_SECONDS -u SABRO_HANDOVER_ARRIVALS_PER_PLACE -u SABRO_TEST_JOBS \
    bash "$script" --settings)
grep -qx "Long-run test: 5 simulated minutes (SABRO_LONG_RUN_MINUTES unset: 5 under the sanitizers)" <<<"$settings" \
    || fail "unset: $settings"
grep -qx "Fuzzing: 60 s per target (SABRO_FUZZ_SECONDS)" <<<"$settings" || fail "unset: $settings"
grep -qx "Hand-over of the learnt controllers: 1 of 3 controllers at each place (SABRO_HANDOVER_ARRIVALS_PER_PLACE)" <<<"$settings" \
    || fail "unset: $settings"
cores=$(nproc)
fuzz_jobs=$(( cores < 4 ? cores : 4 ))
grep -qx "Tests side by side: $cores, fuzz targets: $fuzz_jobs (SABRO_TEST_JOBS)" <<<"$settings" || fail "unset: $settings"

settings=$(SABRO_LONG_RUN_MINUTES=17 SABRO_FUZZ_SECONDS=9 SABRO_HANDOVER_ARRIVALS_PER_PLACE=3 SABRO_TEST_JOBS=2 \
    bash "$script" --settings)
grep -qx "Long-run test: 17 simulated minutes (SABRO_LONG_RUN_MINUTES as set)" <<<"$settings" \
    || fail "a user's SABRO_LONG_RUN_MINUTES is not kept: $settings"
grep -qx "Fuzzing: 9 s per target (SABRO_FUZZ_SECONDS)" <<<"$settings" || fail "SABRO_FUZZ_SECONDS: $settings"
grep -qx "Hand-over of the learnt controllers: 3 of 3 controllers at each place (SABRO_HANDOVER_ARRIVALS_PER_PLACE)" <<<"$settings" \
    || fail "SABRO_HANDOVER_ARRIVALS_PER_PLACE: $settings"
grep -qx "Tests side by side: 2, fuzz targets: 2 (SABRO_TEST_JOBS)" <<<"$settings" || fail "SABRO_TEST_JOBS: $settings"

echo "sanitizer run settings: OK"
