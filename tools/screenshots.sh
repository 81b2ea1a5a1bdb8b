#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes pictures of the window after "Load Default" on a private X server, with the pointer last
# over the window's background: at 200 % (docs/window-200.png, QT_SCALE_FACTOR=2) and with a dark
# colour palette (docs/window-dark.png, the qt6ct platform theme with its "darker" colours).
# Usage: tools/screenshots.sh [NORVO_CONFIG]   (default: build/norvo-config)
# Needs: xvfb, xdotool, imagemagick, qt6ct.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/norvo-config}")
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (Debian: xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
[ -f /usr/share/qt6ct/colors/darker.conf ] || { echo "qt6ct is missing (Debian: qt6ct)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Large enough for the window at twice its size.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1800x24 -nolisten tcp >"$work/xvfb.err" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME

mkdir -p "$work/config/qt6ct"
cat >"$work/config/qt6ct/qt6ct.conf" <<'CONF'
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF

# shoot OUT SCALE [VARIABLE=VALUE...]: the program from a fresh copy (no settings file of its
# own), "Load Default" pressed, the window saved.
shoot() {
    local out=$1 scale=$2
    shift 2
    rm -rf "$work/run" && mkdir "$work/run" && cp "$program" "$work/run/norvo-config"
    env "$@" "$work/run/norvo-config" >/dev/null 2>&1 &
    app_pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Norvo CONFIG$' | head -n1)
    sleep 0.5
    # "Load Default" (Command0) is centred at (60,428) in the window at its normal size.
    xdotool mousemove --window "$window" $((60 * scale)) $((428 * scale)) click 1
    # The pointer leaves the button, so it is not drawn hovered.
    xdotool mousemove --window "$window" 1 $((300 * scale))
    sleep 0.5
    import -window "$window" "$out"
    kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
    app_pid=""
    echo "saved $out"
}

shoot docs/window-200.png 2 QT_SCALE_FACTOR=2
shoot docs/window-dark.png 1 QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$work/config"
