#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The script that built the Qt for Windows the zip and installer ship (kept here as the record of its
# options; run it beside qtserialport-6.4.2-src.tar.xz, as in ../shared/qt-mingw/).
# Builds Qt 6.4.2 for Windows x86-64 as DLLs (Core, Gui, Widgets, Test, Serial Port; platform plugins windows and
# minimal) with Debian 12's mingw-w64 (POSIX threads), from Debian's own qt6-base source package and Qt Serial
# Port's source beside this script (Qt's tag v6.4.2; Debian's archive does not serve qt6-serialport's source).
# Writes qt-6.4.2-mingw-w64-x86_64.tar.xz into the current folder. About 35 minutes on 2 cores; run as root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$PWD
work=$(mktemp -d /tmp/qt-mingw.XXXXXX)
name=qt-6.4.2-mingw-w64-x86_64
prefix=$work/$name

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake ninja-build \
    qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils
src=/etc/apt/sources.list.d/debian-src.sources
[ -f "$src" ] || sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src"
apt-get update -qq

cd "$work"
apt-get source --download-only qt6-base=6.4.2+dfsg-10
dpkg-source -x qt6-base_6.4.2+dfsg-10.dsc qt6-base
tar -xJf "$here/qtserialport-6.4.2-src.tar.xz"

# Host tools (moc, uic, rcc) are Debian's own Qt 6.4.2. Needed switches, found by building:
# - androiddeployqt off: Debian's cross patch would otherwise build it for Windows;
# - tabletevent off: Debian's source leaves out the wintab headers;
# - directwrite3 off while direct2d is off: in 6.4 the plugin needs a font database that only direct2d builds.
mkdir build-base && cd build-base
cmake -G Ninja ../qt6-base -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_pkg_config=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_network=OFF -DFEATURE_testlib=ON -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_gif=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF
cmake --build . --parallel "$(nproc)"
cmake --install . --strip

cd "$work" && mkdir build-serialport && cd build-serialport
"$prefix/bin/qt-configure-module" ../qtserialport-6.4.2
cmake --build . --parallel "$(nproc)"
cmake --install . --strip

tar -C "$work" -cJf "$out/$name.tar.xz" "$name"
echo "$out/$name.tar.xz"
