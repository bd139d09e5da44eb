#!/usr/bin/env bash
# Makes every package of the current version into out/packages/:
#   sabro-kirune_<version>_amd64.deb           Debian and Ubuntu
#   sabro-kirune-<version>-linux-x86_64.tar.gz other Linux distributions
#   sabro-kirune-<version>-windows-x64.exe     the Windows installer (NSIS)
# It builds what the packages hold first (Linux in build/, Windows in build-win64/;
# SABRO_BUILD_DIR and SABRO_WINDOWS_BUILD_DIR choose others) and installs the
# packaging tools it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash tools/setup-packaging.sh

native="${SABRO_BUILD_DIR:-build}"
windows="${SABRO_WINDOWS_BUILD_DIR:-build-win64}"
out="$root/out/packages"
mkdir -p "$out"

echo "== Linux packages"
SABRO_BUILD_TARGETS="SabroKirune_VST3 SabroKirune_LV2 SabroKirune_Standalone sabro-host sabro-midi sabro-oneshot" bash tools/build.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
(cd "$native" && cpack -G "DEB;TGZ" -B "$root/$native/packages" >/dev/null)
cp "$native/packages/sabro-kirune_${version}_amd64.deb" "$native/packages/sabro-kirune-${version}-linux-x86_64.tar.gz" "$out/"

echo "== Windows installer"
SABRO_BUILD_TARGETS="SabroKirune_VST3 SabroKirune_Standalone" bash tools/build-windows.sh
makensis -V2 -DOUTFILE="$out/sabro-kirune-${version}-windows-x64.exe" "$windows/packaging/SabroKirune.nsi"

ls -l "$out"
