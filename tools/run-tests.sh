#!/usr/bin/env bash
# Installs the dependencies, checks the sources' format, builds everything and runs the whole test suite
# under a virtual display and the benchmarks, then the plug-in in Ardour
# sessions, the plug-in on a JACK server, the Windows cross build checked under
# Wine, the packages (made and checked), and the sanitizer and fuzzing stages
# (SABRO_QUICK=1 skips those six).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh
bash tools/check-format.sh
bash tools/build.sh

# The tests run side by side, one per core (SABRO_TEST_JOBS sets how many); those
# that must not overlap share a resource lock (tests/CMakeLists.txt).
cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 --parallel "${SABRO_TEST_JOBS:-$(nproc)}"

cd ..
bash tools/run-benchmarks.sh
if [ "${SABRO_QUICK:-0}" != "1" ]; then
    echo "== Ardour sessions"
    bash tools/run-ardour-checks.sh
    echo "== JACK server"
    bash tools/run-jack-checks.sh
    echo "== Windows x64 module under Wine"
    bash tools/run-windows-checks.sh
    echo "== Packages"
    bash tools/package.sh
    bash tests/packaging/check_packages.sh out/packages "${SABRO_WINDOWS_BUILD_DIR:-build-win64}"
    bash tools/run-sanitizers.sh
fi
