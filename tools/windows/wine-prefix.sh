#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a Wine prefix ready for the Windows programs and their tests, once: the prefix itself and
# Wine's own fonts in its Fonts folder. Debian's Wine does not find the fonts of fonts-wine by
# itself; without Tahoma, the face behind Windows' dialog font, a window's text falls to the first
# face installed (a mathematics face whose glyph boxes are several lines high), and a text box
# then places its text outside itself and shows nothing.
#
#   wine-prefix.sh PREFIX
set -euo pipefail
prefix="$1"
fonts=/usr/share/wine/fonts
mkdir -p "$prefix"
# A lock, as CTest may start several tests at once on a new prefix.
exec 9>"$prefix.lock"
flock 9
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# Windows smooths text with ClearType unless told not to; a new Wine prefix does not smooth it,
# and Wine's Tahoma, drawn in black and white at the small sizes of captions fitted to their
# room, loses whole strokes ("Manual" reads "Ma ua").
if ! grep -q '"FontSmoothingType"=dword:00000002' "$prefix/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /d 2 /f >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f \
        >/dev/null 2>&1
    wineserver -w
fi
target="$prefix/drive_c/windows/Fonts"
if [ -d "$fonts" ] && [ ! -f "$target/tahoma.ttf" ]; then
    mkdir -p "$target"
    cp "$fonts"/*.ttf "$target/"
    # A running wineserver keeps the font list it read at its start.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
fi
