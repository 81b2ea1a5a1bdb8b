#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window on a real X server: the built program, the simulator mapped to COM1, a click on
# "Read Config" and a check that the read went over the wire and the settings file was written.
# The program runs from a copy in a temporary directory, so the settings file it writes beside
# itself is that directory's and the build tree's own stays untouched.
# Leaves a screenshot, the simulator's log and the settings file in OUT_DIR.
# Usage: window-smoke.sh NORVO_CONFIG NORVO_SIM OUT_DIR
set -uo pipefail
program=$1 simulator=$2 out=$3

for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian: xvfb, xdotool, imagemagick)"
        exit 77
    fi
done

work="$(mktemp -d)"
xvfb_pid="" sim_pid="" app_pid=""
cleanup() {
    for pid in $app_pid $sim_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/sim.err" ] && sed 's/^/simulator: /' "$work/sim.err"
    [ -f "$work/app.err" ] && sed 's/^/program: /' "$work/app.err"
    exit 1
}

mkdir -p "$out"
rm -f "$out/read.png" "$out/sim.log" "$out/DURUzuv.ini"

# -displayfd lets the server pick a free display and tell its number once it accepts clients.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.err" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
# The normal platform plugin, as a user gets it.
unset QT_QPA_PLATFORM

cp "$program" "$work/norvo-config"
ini="$work/DURUzuv.ini"
"$simulator" --portmap "$ini" --com 1 --log "$work/sim.log" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do grep -qi '^COM1=' "$ini" 2>/dev/null && break; sleep 0.1; done
grep -qi '^COM1=' "$ini" 2>/dev/null || fail "the simulator did not map COM1 in $ini"
echo "simulator on $(head -n1 "$work/sim.out")"

"$work/norvo-config" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Norvo CONFIG$' | head -n1)"
[ -n "$window" ] || fail "no window named 'Norvo CONFIG' appeared"
# Let the start-up sequence (the port scan) finish before the click.
sleep 1

# "Read Config" (Command1) sits at (104,16) px in the "Config" group at (8,368) px and is 89 x 25 px:
# its centre is (156,396) in the window.
xdotool mousemove --window "$window" 156 396 click 1

# A read is about 200 ms + 500 ms per try + 1000 ms; allow it ten seconds, then let the port close.
hex() { cut -d' ' -f2- "$work/sim.log" 2>/dev/null | tr -d ' \n' | tr 'A-F' 'a-f'; }
setup=405345545550 disp=4044495350
for _ in $(seq 100); do
    case "$(hex)" in *"$disp"*) break ;; esac
    sleep 0.1
done
sleep 1.5

import -window "$window" "$out/read.png" || echo "note: no screenshot"
cp "$work/sim.log" "$out/sim.log" 2>/dev/null
cp "$ini" "$out/DURUzuv.ini" 2>/dev/null
echo "screenshot, simulator log and settings file in $out"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the read"
case "$(hex)" in *"$setup"*) ;; *) fail "the simulator did not receive @SETUP" ;; esac
case "$(hex)" in *"$disp"*) ;; *) fail "the simulator did not receive @DISP" ;; esac
for line in par5=COM1 par4=9600 InBuff=2048; do
    grep -qx "$line" <(tr -d '\r' <"$ini") || fail "settings file lacks $line: $(cat "$ini")"
done
echo "read over the wire: @SETUP and @DISP received; settings file written"
