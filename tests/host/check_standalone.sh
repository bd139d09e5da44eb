#!/usr/bin/env bash
# Starts the Standalone app on the current X display, waits for its window, asks it
# to close like a window manager would (and, without a window manager to honour
# that, with an interrupt, which the app answers by quitting), and expects a clean exit.
#
#   check_standalone.sh APP CLOSER [LAUNCHER]
# LAUNCHER (e.g. Wine) starts both the app and the closer, for a Windows build.
set -uo pipefail

app="$1"
closer="$2"
launcher=("${@:3}")
log=$(mktemp)
home=$(mktemp -d)   # the app keeps its settings in the home folder

HOME="$home" "${launcher[@]}" "$app" >"$log" 2>&1 &
pid=$!

if ! "${launcher[@]}" "$closer" "Sabro Kirune" 20; then
    kill -9 "$pid" 2>/dev/null
    cat "$log"
    echo "FAIL: no window appeared"
    exit 1
fi

wait_for_exit() {
    for _ in $(seq 1 "$1"); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

wait_for_exit 30 || { kill -INT "$pid"; wait_for_exit 100; }

if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    cat "$log"
    echo "FAIL: the app did not exit after its window was closed"
    exit 1
fi

wait "$pid"
status=$?
rm -rf "$home" "$log"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
echo "Standalone OK: window opened, closed, exit status 0"
