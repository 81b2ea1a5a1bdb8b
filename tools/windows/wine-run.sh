#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR), in a Wine prefix of
# its own that is made on first use. A QtTest program's report does not reach a pipe under Wine,
# so a test (tst_*.exe) writes it to a file, which is shown afterwards; the exit status is the
# program's.
#
#   wine-run.sh PROGRAM.exe [ARGS...]       NORVO_WINEPREFIX: the prefix (default ~/.cache/norvo/wine)
set -uo pipefail
export WINEPREFIX="${NORVO_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/norvo/wine}}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine hands no QT_* variable to a Windows program, and the Qt for Windows here has no offscreen
# platform: a test draws its windows on the X display when there is one (Xvfb; the window tests
# need it, for Windows' own fonts and metrics), else on the minimal platform.
platform=()
[ -z "${DISPLAY:-}" ] && platform=(-platform minimal)
bash "$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX"
program="$1"
shift
case "$(basename "$program")" in
    tst_*)
        report="$(mktemp --suffix=.txt)"
        wine "$program" "${platform[@]}" -o "$(winepath -w "$report" 2>/dev/null),txt" "$@" </dev/null 2>/dev/null
        status=$?
        cat "$report"
        rm -f "$report"
        exit $status
        ;;
    *) exec wine "$program" "$@" ;;
esac
