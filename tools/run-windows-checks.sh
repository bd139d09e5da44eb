#!/usr/bin/env bash
# Cross-builds the Windows x64 module (tools/build-windows.sh) and checks it:
# its PE exports and imports; under Wine the unit, GUI, stress and host-level
# suites built for Windows (the last loads the module through JUCE's VST3
# hosting), the Standalone .exe opening and closing, and the editor drawn under
# Wine against the Linux build's rendering. Expects the native build
# (tools/build.sh) for that comparison.
#
#   SABRO_BUILD_DIR           the native build (default build)
#   SABRO_WINDOWS_BUILD_DIR   the Windows build (default build-win64)
#   SABRO_WINE_PREFIX         Wine's folder (default ~/.cache/sabro-kirune/wine-prefix)
#   SABRO_TEST_JOBS           how many suites run side by side (default one per core);
#                             those on the shared display run one at a time
set -euo pipefail
cd "$(dirname "$0")/.."

native_build="$PWD/${SABRO_BUILD_DIR:-build}"
windows_build="${SABRO_WINDOWS_BUILD_DIR:-build-win64}"
bash tools/build-windows.sh -DSABRO_NATIVE_BUILD_DIR="$native_build"

export WINEPREFIX="${SABRO_WINE_PREFIX:-$HOME/.cache/sabro-kirune/wine-prefix}"
export WINEARCH=win64
# No debugger chatter, and no offer to install Wine's .NET and browser add-ons.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"

# One virtual display for the whole Wine session: Wine's desktop process
# outlives single programs and must keep its display.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -u
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    cd "$1"
    ctest --output-on-failure --timeout 1200 --parallel "$2"
    status=$?
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    exit $status' run-windows-checks "$windows_build" "${SABRO_TEST_JOBS:-$(nproc)}"
