#!/usr/bin/env bash
# The plug-in on a real JACK server: tests/jack/run_jack.py starts its own jackd on
# the dummy backend (48 kHz, periods of 64 and 256 frames), plays the LV2 in jalv
# and the Standalone app (own transport, and clocked by jack_midi_clock, steady and
# jittered) and records them, and checks the notes of the app's MIDI out; it records
# the LV2's MIDI out and sends both a learnt controller (closing the app by its window,
# which saves its state); it stops every server and client it started, whatever
# happens, and tells a JACK fault from a fault of the plug-in.
# SabroJackChecks then sets the recordings against the plug-in's own offline
# rendering. Expects the native build (tools/build.sh).
#
#   SABRO_BUILD_DIR            the native build (default build)
#   SABRO_JACK_RESULTS         where recordings and logs go (default build/jack)
#   SABRO_JACK_CLOCK_SECONDS   the length of each clocked run (default 90)
#   SABRO_JACK_ONLY            only these scenarios (a comma-separated list of labels)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-jack.sh

build="${SABRO_BUILD_DIR:-build}"
artefacts="$build/SabroKirune_artefacts/Release"
results="${SABRO_JACK_RESULTS:-$build/jack}"
began=$(date +%s)

# The app's window needs a display, and so does the VST3 the checks load.
xvfb-run -a -s "-screen 0 1280x1024x24" python3 tests/jack/run_jack.py \
    --probe "$build/tests/sabro-jack-probe" --bench "$build/tests/sabro-jack-bench" \
    --app "$artefacts/Standalone/Sabro Kirune" --lv2 "$artefacts/LV2/Sabro Kirune.lv2" \
    --midi-tool "$build/tools/sabro-midi" --close-window "$build/tests/close_window" --preset "$build/presets/presetQK808.bin" --out "$results"

SABRO_JACK_RESULTS="$(cd "$results" && pwd)" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/SabroJackChecks"

echo "JACK stage: $(( $(date +%s) - began )) s"
