#!/usr/bin/env bash
# Configures and builds the project into build/ (Release), with ccache.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${SABRO_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
