#!/usr/bin/env bash
# Installs the Windows cross toolchain and Wine, and cross-builds from their
# Debian source packages, as static Windows libraries, the two image libraries
# Debian's JUCE expects from the system (libpng, libjpeg-turbo) and Google
# Benchmark for the benchmark suite. The libraries are built once into a cache
# outside the source tree; the prefix is printed last.
#
#   SABRO_WINDOWS_DEPS_DIR   cache folder (default ~/.cache/sabro-kirune/mingw64-deps)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps_dir="${SABRO_WINDOWS_DEPS_DIR:-$HOME/.cache/sabro-kirune/mingw64-deps}"
prefix="$deps_dir/prefix"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 dpkg-dev cmake ninja-build xvfb xauth)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# apt-get source needs source entries; Debian 12 lists binary ones only.
sources_file=/etc/apt/sources.list.d/sabro-kirune-deb-src.sources
need_update=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sudo_if_needed tee "$sources_file" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
    sudo_if_needed apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The stamp names what the prefix was built from; anything else rebuilds it.
stamp_text="$(sha256sum "$0" "$toolchain" | cut -c1-16 | tr '\n' ' ')"
stamp="$prefix/.built-from"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
    echo "$prefix"
    exit 0
fi

rm -rf "$deps_dir"
mkdir -p "$deps_dir/src" "$prefix"
cd "$deps_dir/src"
# apt drops privileges to _apt for the download when it can; root's cache
# folder is not writable for it, which only costs a warning.
apt-get source -q libpng1.6 libjpeg-turbo benchmark >/dev/null 2>apt-source.log || { cat apt-source.log; exit 1; }

cross_build() {
    local source_dir="$1"; shift
    cmake -S "$source_dir" -B "$source_dir/build-win64" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -Wno-dev "$@" >/dev/null
    cmake --build "$source_dir/build-win64" >/dev/null
    cmake --install "$source_dir/build-win64" >/dev/null
}

png_dir="$(find . -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
jpeg_dir="$(find . -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)"
benchmark_dir="$(find . -maxdepth 1 -type d -name 'benchmark-*' | head -n1)"

cross_build "$png_dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
cross_build "$jpeg_dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
cross_build "$benchmark_dir" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_LTO=OFF \
    -DGIT_VERSION="$(basename "$benchmark_dir" | sed "s/^benchmark-//")"

# JUCE's JPEG reader includes libjpeg's internal header too.
cp "$jpeg_dir/jpegint.h" "$prefix/include/"

# jconfig.h leaves out its "boolean" when windows.h came first, as that declares
# the same type globally; JUCE includes jpeglib.h inside a namespace of its own
# and needs the type there. Repeating the identical typedef is always valid.
sed -i '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$prefix/include/jconfig.h"
grep -qx 'typedef unsigned char boolean;' "$prefix/include/jconfig.h"

echo "$stamp_text" > "$stamp"
echo "$prefix"
