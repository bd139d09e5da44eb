#!/usr/bin/env bash
# Installs what the Ardour session tests need on Debian 12, by package name:
# Ardour itself (its headless Lua session tool), its bundled plug-ins (the
# baseline a crash is compared with) and gdb for backtraces of crashes.
set -euo pipefail

packages=(ardour ardour-lv2-plugins gdb)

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
