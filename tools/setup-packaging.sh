#!/usr/bin/env bash
# Installs what making and checking the packages needs on Debian 12, by package name:
# CPack's .deb (dpkg-dev for the dependencies of the linked libraries), lintian,
# desktop-file-utils for the desktop entry, and NSIS for the Windows installer.
set -euo pipefail

packages=(dpkg-dev fakeroot lintian desktop-file-utils nsis)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_if_needed apt-get update -q
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
