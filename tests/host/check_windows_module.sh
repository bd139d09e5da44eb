#!/usr/bin/env bash
# Checks a Windows VST3 module's PE tables: it exports the VST3 entry points and
# imports nothing but Windows' own DLLs (no C/C++ runtime, threading or image
# library DLL has to travel with it).
#
#   check_windows_module.sh MODULE.vst3-BUNDLE OBJDUMP
set -euo pipefail

bundle="$1"
objdump="$2"

dll="$(find "$bundle/Contents/x86_64-win" -maxdepth 1 -type f -iname '*.vst3' | head -n1)"
if [ -z "$dll" ]; then
    echo "no module binary in $bundle/Contents/x86_64-win"
    exit 1
fi

tables="$("$objdump" -p "$dll")"

grep -q "file format pei-x86-64" <<<"$tables" || { echo "not a 64-bit Windows module: $dll"; exit 1; }

status=0
for symbol in GetPluginFactory InitDll ExitDll; do
    if ! awk '/\[Ordinal\/Name Pointer\] Table/,/^$/' <<<"$tables" | grep -qw "$symbol"; then
        echo "missing export: $symbol"
        status=1
    fi
done

# DLLs every Windows installation has.
system_dlls=(advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll
             dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll
             oleaut32.dll opengl32.dll rpcrt4.dll setupapi.dll shell32.dll shlwapi.dll
             user32.dll version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll)

imports="$(awk '/^[[:space:]]*DLL Name:/ { print tolower($3) }' <<<"$tables" | sort -u)"
[ -n "$imports" ] || { echo "no import table found"; exit 1; }

for dllname in $imports; do
    if [[ "$dllname" != api-ms-win-* ]] && ! printf '%s\n' "${system_dlls[@]}" | grep -qxF "$dllname"; then
        echo "imports a DLL that is not part of Windows: $dllname"
        status=1
    fi
done

echo "exports: GetPluginFactory InitDll ExitDll"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
exit "$status"
