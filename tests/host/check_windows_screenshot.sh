#!/usr/bin/env bash
# Draws the plug-in window with the Windows build (under Wine) and with the
# Linux build, and compares the two: the Windows build gets its glyph outlines
# from GDI, so this is where a wrong typeface, text size or layout would show.
#
#   check_windows_screenshot.sh OUT_DIR EMULATOR WINDOWS_SCREENSHOT_EXE \
#                               NATIVE_SCREENSHOT COMPARE_SCREENSHOTS
# Needs a display (xvfb-run).
set -euo pipefail

out_dir="$1"; emulator="$2"
windows_tool="$(realpath "$3")"; native_tool="$(realpath "$4")"; compare="$(realpath "$5")"

mkdir -p "$out_dir"
cd "$out_dir"
rm -f editor-*.png

# The default kit, and a program whose knobs and labels differ from it.
status=0
for program in default 8; do
    args=()
    [ "$program" = default ] || args=(--program "$program")
    "$emulator" "$windows_tool" "${args[@]}" --out "editor-windows-$program.png"
    "$native_tool" "${args[@]}" --out "editor-linux-$program.png"
    echo "program $program:"
    "$compare" "editor-linux-$program.png" "editor-windows-$program.png" \
        --diff "editor-difference-$program.png" || status=1
done
exit "$status"
