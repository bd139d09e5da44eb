#!/usr/bin/env bash
# The benchmark stage: runs the Google Benchmark suite of an existing build (under
# a virtual display, for the window's benchmarks) and keeps its figures in
# build/benchmarks.json (and, through the built VST3, build/hosted-benchmarks.json).
# Every benchmark is timed side by side with its yardstick
# and reported as a ratio ("x reference"); nothing here passes or fails on speed.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== Benchmarks"
xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/SabroBenchmarks \
    --benchmark_min_time="${SABRO_BENCHMARK_MIN_TIME:-0.3}" \
    --benchmark_out=build/benchmarks.json --benchmark_out_format=json

echo "== Benchmarks through the built VST3"
xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/SabroHostedBenchmarks \
    --benchmark_min_time="${SABRO_BENCHMARK_MIN_TIME:-0.3}" \
    --benchmark_out=build/hosted-benchmarks.json --benchmark_out_format=json
