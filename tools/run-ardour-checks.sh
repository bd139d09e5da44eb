#!/usr/bin/env bash
# The plug-in in a real DAW: Ardour's headless Lua session tool plays it, as the
# VST3 and as the LV2, in sessions made by tests/ardour/session.lua (each module
# installed into a plug-in folder of a temporary home, with Ardour's configuration
# and cache kept there too); what Ardour exports is then set against the plug-in's
# own offline rendering. Expects the native build (tools/build.sh).
#
#   SABRO_BUILD_DIR        the native build (default build)
#   SABRO_ARDOUR_RESULTS   where the sessions, exports and logs go (default build/ardour)
#   SABRO_ARDOUR_REPEATS   how often the default kit is exported per format (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-ardour.sh

build="${SABRO_BUILD_DIR:-build}"
artefacts="$build/SabroKirune_artefacts/Release"
results="${SABRO_ARDOUR_RESULTS:-$build/ardour}"

python3 tests/ardour/run_sessions.py \
    --vst3 "$artefacts/VST3/Sabro Kirune.vst3" --lv2 "$artefacts/LV2/Sabro Kirune.lv2" --out "$results"

# The checks load the VST3 through the framework's hosting, which wants a display.
SABRO_ARDOUR_RESULTS="$(cd "$results" && pwd)" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/SabroArdourChecks"
