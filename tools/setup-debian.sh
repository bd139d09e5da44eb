#!/usr/bin/env bash
# Installs everything the project needs to build and test on Debian 12, by package name.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config python3 git
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libasound2-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libgl-dev libcurl4-openssl-dev
    libpng-dev libjpeg-dev zlib1g-dev libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth lilv-utils lv2-dev
    clang libclang-rt-14-dev clang-format
)

source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
