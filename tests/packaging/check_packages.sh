#!/usr/bin/env bash
# Checks the packages tools/package.sh made:
#   the .deb: its file list, its dependencies, lintian without errors, the desktop
#     entry valid, and the unpacked VST3 and LV2 loading and playing (through the
#     unpacked renderer and lv2info);
#   the .tar.gz: the same files under one folder, with its install note;
#   the Windows installer under Wine: a silent install, the project's own host-level
#     suite against the installed module, a silent uninstall, and nothing left behind.
#
#   check_packages.sh PACKAGE-FOLDER WINDOWS-BUILD-FOLDER
set -euo pipefail

packages="$(cd "$1" && pwd)"
windows_build="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
version=$(sed -n 's/^project(SabroKirune VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

deb="$packages/sabro-kirune_${version}_amd64.deb"
tgz="$packages/sabro-kirune-${version}-linux-x86_64.tar.gz"
installer="$packages/sabro-kirune-${version}-windows-x64.exe"
for file in "$deb" "$tgz" "$installer"; do
    [ -s "$file" ] || fail "missing $file"
done

echo "-- .deb"
dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}//' | LC_ALL=C sort > "$work/deb-files.txt"
diff -u "$here/deb-contents.txt" "$work/deb-files.txt" || fail "the .deb's files differ from tests/packaging/deb-contents.txt"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libasound2 libfreetype6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

lintian_report=$(lintian "$deb" 2>&1 | grep -v "running with root privileges" || true)
echo "$lintian_report"
! grep -q "^E:" <<<"$lintian_report" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work/deb/usr/share/applications/sabro-kirune.desktop" || fail "desktop entry"

# The unpacked renderer finds the unpacked module beside it and plays the default kit.
render=$("$work/deb/usr/bin/sabro-host" render --program 13 --bars 1 --out "$work/kit.wav")
grep -q "Module:.*$work/deb/usr/lib/vst3/Sabro Kirune.vst3" <<<"$render" || fail "the renderer did not use the unpacked module: $render"
[ -s "$work/kit.wav" ] || fail "no render"
# (Each tool's output is taken whole before it is searched: grep -q stopping early
# would cut a pipe the tool still writes to.)
info=$("$work/deb/usr/bin/sabro-host" info)
grep -qx "Version: *$version" <<<"$info" || fail "the module does not report version $version"
"$work/deb/usr/bin/sabro-host" export-midi --program 13 --pattern A --out "$work/a.mid" >/dev/null || fail "export-midi"

lv2=$(LV2_PATH="$work/deb/usr/lib/lv2" lv2info "https://orb-co.example/plugins/sabro-kirune")
grep -q "Name: *Sabro Kirune" <<<"$lv2" || fail "lv2info"

# One version everywhere: the README's install notes and the changelog name it too.
grep -q "sabro-kirune_${version}_amd64.deb" "$here/../../README.md" || fail "the README does not name the $version packages"
grep -q "^## $version\$" "$here/../../CHANGELOG.md" || fail "CHANGELOG.md has no entry for $version"

echo "-- .tar.gz"
top="sabro-kirune-${version}-linux-x86_64"
tar tzf "$tgz" | grep -v '/$' | LC_ALL=C sort > "$work/tgz-files.txt"
sed "s|^\./usr/|$top/|" "$here/deb-contents.txt" | { cat; echo "$top/INSTALL.txt"; } | LC_ALL=C sort > "$work/tgz-expected.txt"
diff -u "$work/tgz-expected.txt" "$work/tgz-files.txt" || fail "the .tar.gz's files"

echo "-- Windows installer under Wine"
export WINEPREFIX="${SABRO_WINE_PREFIX:-$HOME/.cache/sabro-kirune/wine-prefix}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$here/check_windows_installer.sh" "$installer" "$windows_build/tests/SabroHostTests.exe"

echo "packages: OK"
