#!/usr/bin/env bash
# The main job: installs the dependencies, builds the plug-in in all its formats,
# installs it into the user's plug-in folders, reports what a host sees and
# renders four bars of the default kit to out/default-kit.wav.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

# Only what is installed and run here: the plug-in's formats and the renderer
# (the test command builds the rest).
SABRO_BUILD_TARGETS="SabroKirune_VST3 SabroKirune_LV2 SabroKirune_Standalone sabro-host" bash tools/build.sh

artefacts="build/SabroKirune_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Sabro Kirune.vst3" "$HOME/.lv2/Sabro Kirune.lv2"
cp -r "$artefacts/VST3/Sabro Kirune.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Sabro Kirune.lv2" "$HOME/.lv2/"
echo "Installed into $HOME/.vst3 and $HOME/.lv2"

./build/tools/sabro-host info "$HOME/.vst3/Sabro Kirune.vst3"

# Play the default kit: four bars at 120 BPM through the installed VST3 module.
mkdir -p out
./build/tools/sabro-host render --module "$HOME/.vst3/Sabro Kirune.vst3" --program 13 --bpm 120 --bars 4 --out out/default-kit.wav
