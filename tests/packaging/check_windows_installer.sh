#!/usr/bin/env bash
# Under Wine: installs silently, runs the host-level suite against the installed
# module, uninstalls silently and checks that nothing of the installation is left.
#
#   check_windows_installer.sh INSTALLER.exe SabroHostTests.exe   (WINEPREFIX set)
set -euo pipefail

installer="$1"
host_tests="$2"
wine=/usr/lib/wine/wine64
c="$WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\SabroKirune'

fail() { echo "FAIL: $*"; /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; exit 1; }

"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w

bundle="$c/Program Files/Common Files/VST3/Sabro Kirune.vst3"
app="$c/Program Files/Sabro Kirune"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sabro Kirune"

# A run that stopped half way may have left an installation: take it away first.
if [ -f "$app/Uninstall.exe" ]; then
    "$wine" "$app/Uninstall.exe" /S
    /usr/lib/wine/wineserver -w
fi

# What the installation may touch, before it.
listing() { (cd "$c" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" 2>/dev/null | sort); }
listing > "$WINEPREFIX/../before.txt"

"$wine" "$installer" /S
/usr/lib/wine/wineserver -w

[ -f "$bundle/Contents/x86_64-win/Sabro Kirune.vst3" ] || fail "the VST3 bundle is not in Common Files\\VST3"
[ -f "$app/Sabro Kirune.exe" ] || fail "the app is not in Program Files"
[ -f "$app/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu/Sabro Kirune.lnk" ] || fail "no Start menu entry"
listed=$("$wine" reg query "$key" /v DisplayVersion 2>/dev/null || true)
grep -q "REG_SZ" <<<"$listed" || fail "not listed among the installed programs"

# The project's own host-level suite, against the installed module.
SABRO_TEST_VST3='C:\Program Files\Common Files\VST3\Sabro Kirune.vst3' "$wine" "$host_tests" --gtest_brief=1 \
    || fail "the host-level suite failed against the installed module"

"$wine" "$app/Uninstall.exe" /S
/usr/lib/wine/wineserver -w
sleep 2
/usr/lib/wine/wineserver -w

listing > "$WINEPREFIX/../after.txt"
diff -u "$WINEPREFIX/../before.txt" "$WINEPREFIX/../after.txt" || fail "the uninstaller left something behind"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left its registry key"

/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
echo "Windows installer: OK"
