#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build, cross-compiled on Debian 12: norvo-config.exe, norvo-cli.exe and the unit
# tests in build-windows/, then the zip and the installer there.
#
#   tools/windows/build.sh [--no-package] [--no-tests]
#
# Environment:
#   NORVO_SHARED     the folder holding qt-mingw/ (default: ../shared beside the clone)
#   NORVO_CACHE      where Qt is unpacked and the Wine-patched Qt Serial Port is built
#                    (default: ~/.cache/norvo)
#   NORVO_QT         a Qt for Windows of your own (skips the archive)
#   NORVO_NO_APT=1   install nothing (the packages are there already)
#   NORVO_CMAKE_ARGS more options for the project's configuration (CI: warnings as errors)
#
# Two Qt Serial Port DLLs: the build tree's (used by the tests under Wine) carries the Wine patch
# from qt-mingw/wine/; the zip and the installer ship Qt's own, unchanged (docs/windows.md says why).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
package=1
tests=1
for arg in "$@"; do
    case $arg in
        --no-package) package=0 ;;
        --no-tests) tests=0 ;;
        *) sed -n '3,16p' "$0"; exit 2 ;;
    esac
done

shared="${NORVO_SHARED:-$root/../shared}"
cache="${NORVO_CACHE:-$HOME/.cache/norvo}"
qtname=qt-6.4.2-mingw-w64-x86_64
qt="${NORVO_QT:-$cache/$qtname}"
build="$root/build-windows"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32
step() { echo "--- $1 (${SECONDS}s)"; }

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          ninja-build cmake qt6-base-dev-tools wine wine64 fonts-wine nsis zip imagemagick gcc
          xvfb xauth xdotool python3)
if [ "${NORVO_NO_APT:-0}" != 1 ]; then
    missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        step "apt-get install ${missing[*]}"
        sudo=()
        [ "$(id -u)" = 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
            "${missing[@]}"
    fi
fi

# Qt for Windows, unpacked once per archive.
if [ -z "${NORVO_QT:-}" ]; then
    archive="$shared/qt-mingw/$qtname.tar.xz"
    stamp="$cache/$qtname.unpacked"
    if [ ! -f "$stamp" ] || [ "$archive" -nt "$stamp" ]; then
        step "unpacking $archive"
        mkdir -p "$cache"
        rm -rf "$qt"
        tar -xJf "$archive" -C "$cache"
        touch "$stamp"
    fi
fi
[ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "no Qt for Windows at $qt" >&2; exit 1; }

compilers=()
if command -v ccache >/dev/null; then
    compilers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# Qt Serial Port with the Wine patch, for the tests only: under Wine its stock DLL never sees data
# arrive on a pseudo-terminal. A minute to build, once per cache.
wineserial="$cache/qtserialport-wine"
if [ "$tests" = 1 ] && [ ! -f "$wineserial/Qt6SerialPort.dll" ]; then
    step "Qt Serial Port with the Wine patch"
    work="$cache/qtserialport-wine-build"
    rm -rf "$work" && mkdir -p "$work"
    tar -xJf "$shared/qt-mingw/qtserialport-6.4.2-src.tar.xz" -C "$work"
    src="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    patch -d "$src" -p1 -s < "$shared/qt-mingw/wine/qtserialport-wine.patch"
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt" "${host[@]}" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${compilers[@]}" >"$work/configure.log"
    cmake --build "$work/build" --target SerialPort >"$work/build.log"
    mkdir -p "$wineserial"
    cp "$(find "$work/build" -name Qt6SerialPort.dll | head -n 1)" "$wineserial/"
    rm -rf "$work"
fi

step "configure"
testing=ON
[ "$tests" = 1 ] || testing=OFF
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt" "${host[@]}" \
    -DBUILD_TESTING="$testing" "${compilers[@]}" ${NORVO_CMAKE_ARGS:-} >/dev/null
step "build"
cmake --build "$build"

# What the programs need beside them to run here, under Wine: the Qt DLLs, the compiler's
# runtime and the platform plugins (minimal too, which the tests draw on).
step "runtime beside the programs"
runtime=(/usr/lib/gcc/$triple/12-posix/libstdc++-6.dll /usr/lib/gcc/$triple/12-posix/libgcc_s_seh-1.dll
         /usr/$triple/lib/libwinpthread-1.dll)
cp -u "${runtime[@]}" "$qt"/bin/Qt6{Core,Gui,Widgets,Test}.dll "$build/"
if [ "$tests" = 1 ]; then
    cp -u "$wineserial/Qt6SerialPort.dll" "$build/"
else
    cp -u "$qt/bin/Qt6SerialPort.dll" "$build/"
fi
for plugin in platforms/qwindows.dll platforms/qminimal.dll styles/qwindowsvistastyle.dll; do
    mkdir -p "$build/$(dirname "$plugin")"
    cp -u "$qt/plugins/$plugin" "$build/$plugin"
done

if [ "$package" = 1 ]; then
    step "zip and installer"
    bash tools/windows/package.sh "$build" "$qt"
fi
step "done"
