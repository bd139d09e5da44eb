#!/usr/bin/env bash
# Checks that the project's own C++ sources are formatted as .clang-format says;
# with --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -- 'base/*' 'voice/*' 'engine/*' 'patterns/*' 'plugin/*' 'standalone/*' 'presets/*' 'editor/*' 'look/*' 'tests/*' 'tools/*' \
                       | grep -E '\.(h|cpp)$')

if [ "${1:-}" = --fix ]; then
    clang-format -i "${sources[@]}"
else
    echo "== Format (${#sources[@]} sources)"
    clang-format --dry-run --Werror "${sources[@]}"
fi
