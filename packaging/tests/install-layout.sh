#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a staging directory, as a package build does, and checks that exactly the
# expected files land where Linux desktops look for them.
# Usage: install-layout.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 app_id=$2
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

expected=(
    usr/bin/norvo-config
    usr/bin/norvo-cli
    usr/bin/norvo-sim
    usr/share/applications/norvo-config.desktop
    usr/share/bash-completion/completions/norvo-cli
    usr/share/mime/packages/norvo-config.xml
    "usr/share/metainfo/$app_id.metainfo.xml"
    usr/share/icons/hicolor/64x64/apps/norvo-config.png
    usr/share/icons/hicolor/128x128/apps/norvo-config.png
    usr/share/icons/hicolor/256x256/apps/norvo-config.png
    usr/share/icons/hicolor/scalable/apps/norvo-config.svg
    usr/share/man/man1/norvo-config.1.gz
    usr/share/man/man1/norvo-cli.1.gz
    usr/share/man/man1/norvo-sim.1.gz
    usr/share/doc/norvo-config/copyright
    usr/share/doc/norvo-config/changelog.Debian.gz
)
actual="$(cd "$stage" && find . -type f -printf '%P\n' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
status=0
if [ "$actual" != "$wanted" ]; then
    echo "installed files differ from the expected layout (< expected, > installed):"
    diff <(echo "$wanted") <(echo "$actual") || true
    status=1
fi

for program in usr/bin/norvo-config usr/bin/norvo-cli usr/bin/norvo-sim; do
    [ -x "$stage/$program" ] || { echo "$program is not executable"; status=1; }
done

# Each PNG must be the size its folder names, in 24-bit colour.
for size in 64 128 256; do
    png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/norvo-config.png"
    [ -f "$png" ] || continue
    info="$(file -b "$png")"
    case "$info" in
        "PNG image data, $size x $size, 8-bit/color RGB"*) ;;
        *) echo "${size}x${size} icon is '$info'"; status=1 ;;
    esac
done

desktop="$stage/usr/share/applications/norvo-config.desktop"
if [ -f "$desktop" ]; then
    for line in 'Exec=norvo-config %f' 'Icon=norvo-config' 'Name=Norvo CONFIG' \
        'MimeType=application/x-norvo-profile;'; do
        grep -qx "$line" "$desktop" || { echo "desktop entry lacks '$line'"; status=1; }
    done
fi
metainfo="$stage/usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$metainfo" ]; then
    grep -q '<launchable type="desktop-id">norvo-config.desktop</launchable>' "$metainfo" ||
        { echo "metainfo does not launch norvo-config.desktop"; status=1; }
fi

# The MIME type the desktop entry opens is the one the package teaches the desktop.
mime="$stage/usr/share/mime"
if [ -f "$mime/packages/norvo-config.xml" ] && command -v update-mime-database >/dev/null; then
    update-mime-database "$mime" >/dev/null 2>&1
    grep -qx '50:application/x-norvo-profile:\*\.norvo' "$mime/globs2" ||
        { echo "the MIME database does not map *.norvo to application/x-norvo-profile"; status=1; }
fi

[ "$status" -eq 0 ] && echo "install layout OK: ${#expected[@]} files"
exit "$status"
