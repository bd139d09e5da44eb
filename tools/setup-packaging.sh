#!/usr/bin/env bash
# Installs what making and checking the packages needs on Debian 12, by package name:
# CPack's .deb (dpkg-dev for the dependencies of the linked libraries), lintian,
# desktop-file-utils for the desktop entry, and NSIS for the Windows installer.
set -euo pipefail

packages=(dpkg-dev fakeroot lintian desktop-file-utils nsis)

source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
