#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's icon: a white position pin with amber radio waves on a blue tile.
# The shapes are written once below, in a 64-unit square, and go both into the scalable SVG and,
# through ImageMagick's own vector language, into the PNGs, so every size shows the same picture.
# The waves are closed outlines (a band with round ends) rather than stroked arcs: ImageMagick 6
# strokes an open arc together with its chord.
# The PNGs are committed; run this only after changing the design (needs ImageMagick).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

top='#2a6db5'
bottom='#163d70'
amber='#ffb52e'
shadow='#0d2648'
pin='M 32 57 L 20.61 36.26 A 13 13 0 1 1 43.39 36.26 Z'
waves=(
    'M 48.79 18.24 A 20.5 20.5 0 0 1 48.79 41.76 A 1.5 1.5 0 0 1 46.34 40.04 A 17.5 17.5 0 0 0 46.34 19.96 A 1.5 1.5 0 0 1 48.79 18.24 Z'
    'M 15.21 18.24 A 20.5 20.5 0 0 0 15.21 41.76 A 1.5 1.5 0 0 0 17.66 40.04 A 17.5 17.5 0 0 1 17.66 19.96 A 1.5 1.5 0 0 0 15.21 18.24 Z'
    'M 54.53 14.23 A 27.5 27.5 0 0 1 54.53 45.77 A 1.5 1.5 0 0 1 52.07 44.05 A 24.5 24.5 0 0 0 52.07 15.95 A 1.5 1.5 0 0 1 54.53 14.23 Z'
    'M 9.47 14.23 A 27.5 27.5 0 0 0 9.47 45.77 A 1.5 1.5 0 0 0 11.93 44.05 A 24.5 24.5 0 0 1 11.93 15.95 A 1.5 1.5 0 0 0 9.47 14.23 Z'
)

{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n'
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
    printf '  <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
    printf '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>\n' "$top" "$bottom"
    printf '  <rect width="64" height="64" fill="url(#sky)"/>\n'
    printf '  <ellipse cx="32" cy="57" rx="9" ry="2.5" fill="%s"/>\n' "$shadow"
    for w in "${waves[@]}"; do printf '  <path d="%s" fill="%s"/>\n' "$w" "$amber"; done
    printf '  <path d="%s" fill="#ffffff"/>\n' "$pin"
    printf '  <circle cx="32" cy="30" r="5.5" fill="%s"/>\n' "$amber"
    printf '</svg>\n'
} >"$here/norvo-config.svg"

mvg="$(
    echo 'scale 8,8'
    echo 'stroke none'
    echo "fill \"$shadow\""
    echo 'ellipse 32,57 9,2.5 0,360'
    echo "fill \"$amber\""
    for w in "${waves[@]}"; do echo "path '$w'"; done
    echo 'fill "#ffffff"'
    echo "path '$pin'"
    echo "fill \"$amber\""
    echo 'circle 32,30 37.5,30'
)"

# Drawn at 512 px and reduced, which smooths the edges better than drawing each size directly.
# 24-bit colour without an alpha channel, as the window icon has always been.
draw() {
    convert -size 512x512 "gradient:$top-$bottom" -draw "$mvg" -filter Lanczos -resize "$1x$1" \
        -strip -type TrueColor -define png:color-type=2 "PNG24:$2"
}
draw 256 "$here/norvo-config-256.png"
draw 128 "$here/norvo-config-128.png"
draw 64 "$root/ui/icons/norvo-config.png"
# The same pixels built into the program for its window.
python3 "$root/tools/icon-pixels.py" "$root/ui/icons/norvo-config.png" >"$root/ui/icons/norvo-config-pixels.h"

# Windows: one .ico holding the sizes Explorer, the taskbar and the title bar ask for.
sizes="$(mktemp -d)"
trap 'rm -rf "$sizes"' EXIT
for size in 16 24 32 48 64 256; do
    draw "$size" "$sizes/$size.png"
done
convert "$sizes"/{16,24,32,48,64,256}.png "$here/norvo-config.ico"
