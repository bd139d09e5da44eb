#!/usr/bin/env bash
# Installs what the Ardour session tests need on Debian 12, by package name:
# Ardour itself (its headless Lua session tool), its bundled plug-ins (the
# baseline a crash is compared with) and gdb for backtraces of crashes.
set -euo pipefail

packages=(ardour ardour-lv2-plugins gdb)

source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
