#!/usr/bin/env bash
# tools/run-sanitizers.sh takes the long-run test's simulated minutes and the
# fuzzing time from the environment when they are set, and says what it uses;
# unset, the long run is 5 minutes under the sanitizers.
set -euo pipefail
script="$1"

fail() { echo "FAIL: $*"; exit 1; }

settings=$(env -u SABRO_LONG_RUN_MINUTES -u SABRO_FUZZ_SECONDS bash "$script" --settings)
grep -qx "Long-run test: 5 simulated minutes (SABRO_LONG_RUN_MINUTES unset: 5 under the sanitizers)" <<<"$settings" \
    || fail "unset: $settings"
grep -qx "Fuzzing: 60 s per target (SABRO_FUZZ_SECONDS)" <<<"$settings" || fail "unset: $settings"

settings=$(SABRO_LONG_RUN_MINUTES=17 SABRO_FUZZ_SECONDS=9 bash "$script" --settings)
grep -qx "Long-run test: 17 simulated minutes (SABRO_LONG_RUN_MINUTES as set)" <<<"$settings" \
    || fail "a user's SABRO_LONG_RUN_MINUTES is not kept: $settings"
grep -qx "Fuzzing: 9 s per target (SABRO_FUZZ_SECONDS)" <<<"$settings" || fail "SABRO_FUZZ_SECONDS: $settings"

echo "sanitizer run settings: OK"
