#!/usr/bin/env bash
# Configures and builds the project into build/ (Release), with ccache.
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout are hashed relative to it, so another clone of the
# project (CI checks out a fresh one) still finds its compilations in the cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

build_dir="${SABRO_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
# SABRO_BUILD_TARGETS limits the build to some targets (space-separated).
targets=()
for t in ${SABRO_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
