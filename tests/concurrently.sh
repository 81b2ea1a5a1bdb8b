#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program's functions in several processes at once, each function in a process of its
# own. Their cases spend their time waiting on the tracker's clock (a call every half second, a
# second for the report, the pauses between commands), not on the processor, so side by side they
# take about the time of the longest instead of the sum. Every function has its own folder,
# simulator and pseudo-terminal, so nothing is shared between them.
#
# usage: concurrently.sh PROGRAM PROCESSES [FUNCTION...]
# The functions named are started first (the longest, so that they do not start last); the others
# follow in the program's order. Each function's output is printed whole, in the program's order.
set -u
program=$1
processes=$2
shift 2

logs=$(mktemp -d) || exit 1
trap 'rm -rf "$logs"' EXIT

listed=$("$program" -functions) || {
    echo "concurrently.sh: $program did not list its functions" >&2
    exit 1
}
mapfile -t functions < <(sed -n 's/()$//p' <<<"$listed")
for function in "$@"; do
    [[ " ${functions[*]} " == *" $function "* ]] || {
        echo "concurrently.sh: $program has no function $function" >&2
        exit 1
    }
done
order=("$@")
for function in "${functions[@]}"; do
    [[ " $* " == *" $function "* ]] || order+=("$function")
done

printf '%s\n' "${order[@]}" |
    xargs -P "$processes" -I{} sh -c '"$1" "$2" >"$3/$2.log" 2>&1 || echo $? >"$3/$2.failed"' \
        sh "$program" {} "$logs"

status=0
for function in "${functions[@]}"; do
    cat "$logs/$function.log"
    if [[ -e "$logs/$function.failed" ]]; then
        echo "FAIL: $function (exit status $(cat "$logs/$function.failed"))"
        status=1
    fi
done
exit $status
