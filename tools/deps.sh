#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Norvo CONFIG needs on Debian 12.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends \
    build-essential cmake \
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev libudev-dev pkgconf \
    qt6-qpa-plugins fonts-noto-cjk \
    xvfb xdotool imagemagick libxcb1-dev libxcb-damage0-dev qt6ct \
    desktop-file-utils appstream dpkg-dev file shared-mime-info lintian \
    clang libclang-rt-14-dev clang-format
