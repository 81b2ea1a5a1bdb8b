#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Norvo CONFIG needs on Debian 12.
#   tools/deps.sh          building and running the program, and building its Debian package
#   tools/deps.sh --test   that, and what the tests, the package checks, fuzzing and the
#                          screenshots need
set -euo pipefail
packages=(
    build-essential cmake
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev libudev-dev pkgconf
    libxcb1-dev libxcb-damage0-dev # the start-up benchmark, built with the rest
    dpkg-dev file # CPack's Debian package
    qt6-qpa-plugins fonts-noto-cjk
    qt6-base-private-dev # the accessibility test turns screen-reader support on, as Qt's own do
)
case "${1:-}" in
"") ;;
--test)
    packages+=(
        xvfb xdotool imagemagick # the window smoke test on a virtual X display
        qt6ct # the dark-palette screenshot (tools/screenshots.sh)
        desktop-file-utils appstream shared-mime-info lintian # the package checks
        clang libclang-rt-14-dev # the fuzz targets
        clang-format # the format check
    )
    ;;
*)
    echo "usage: tools/deps.sh [--test]" >&2
    exit 2
    ;;
esac
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
