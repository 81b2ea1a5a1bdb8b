#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Norvo CONFIG with the tracker simulator behind COM1, for trying the program without a tracker.
# Everything lives in ./demo/ of the clone: a copy of the program, so that the settings file it keeps
# beside itself is demo/DURUzuv.ini and a user's own settings file is never touched, the
# simulator's log of received bytes (demo/sim.log) and the settings it holds (demo/tracker-state.txt).
# Closing the window ends the simulator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
demo="$root/demo"

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build"
cmake --build "$build" -j2 --target norvo-config norvo-sim

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
    exit 1
fi

mkdir -p "$demo"
# A copy, not a link: the program looks for its settings file beside its resolved path.
cp -f "$build/norvo-config" "$demo/norvo-config"

# The port chooser starts on COM1, where the simulator will be.
ini="$demo/DURUzuv.ini"
if grep -qi '^par5=' "$ini" 2>/dev/null; then
    sed -i 's/^[Pp][Aa][Rr]5=.*$/par5=COM1/' "$ini"
elif grep -qi '^\[DURUzuv\]' "$ini" 2>/dev/null; then
    sed -i '0,/^\[[Dd][Uu][Rr][Uu][Zz][Uu][Vv]\]/s//&\npar5=COM1/' "$ini"
else
    printf '[DURUzuv]\npar5=COM1\n' >>"$ini"
fi

"$build/norvo-sim" --portmap "$ini" --com 1 --state "$demo/tracker-state.txt" --log "$demo/sim.log" \
    >"$demo/sim.out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

for _ in $(seq 50); do [ -s "$demo/sim.out" ] && break; sleep 0.1; done
if ! [ -s "$demo/sim.out" ]; then
    echo "demo: the simulator did not start" >&2
    exit 1
fi
echo "demo: simulated tracker on COM1 = $(head -n1 "$demo/sim.out")"
echo "demo: press \"Read Config\"; the simulator's settings are in demo/tracker-state.txt"

"$demo/norvo-config"
