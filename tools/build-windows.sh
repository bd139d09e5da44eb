#!/usr/bin/env bash
# Cross-builds the 64-bit Windows VST3, the Standalone .exe, the tests, the
# benchmarks and the tools into build-win64/ (Release) with mingw-w64. Installs the
# cross toolchain and image libraries first when they are missing.
# SABRO_WINDOWS_BUILD_DIR names another build folder.
#
# Result: build-win64/SabroKirune_artefacts/Release/VST3/Sabro Kirune.vst3
set -euo pipefail
cd "$(dirname "$0")/.."

deps_prefix="$(bash tools/setup-windows-cross.sh | tail -n1)"

SABRO_BUILD_DIR="${SABRO_WINDOWS_BUILD_DIR:-build-win64}" bash tools/build.sh \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DSABRO_WINDOWS_DEPS_PREFIX="$deps_prefix" \
    "$@"
