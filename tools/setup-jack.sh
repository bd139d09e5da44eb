#!/usr/bin/env bash
# Installs what the JACK stage needs on Debian 12, by package name: the JACK
# server (jackd2, whose dummy backend runs without a sound card, with its example
# clients such as jack_transport and jack_lsp), jalv (a JACK host for LV2
# plug-ins), jack-midi-clock (MIDI clock that follows JACK's transport) and
# xdotool, which presses the Standalone app's keys in its window. The headers the
# app is built with come from tools/setup-debian.sh (libjack-jackd2-dev).
set -euo pipefail

packages=(jackd2 jalv jack-midi-clock xdotool)

source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
