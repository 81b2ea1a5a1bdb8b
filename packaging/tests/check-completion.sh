#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of norvo-cli, run as bash runs it on a Tab: commands, the options of each
# command, profile files, and the ports that open now, against the simulator mapped to COM3.
# Usage: check-completion.sh COMPLETION NORVO_CLI NORVO_SIM
set -uo pipefail
completion=$(realpath "$1") cli=$(realpath "$2") simulator=$(realpath "$3")

work="$(mktemp -d)"
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0

# norvo-cli as the completion finds it: by name, on the PATH.
mkdir "$work/bin"
ln -s "$cli" "$work/bin/norvo-cli"
PATH="$work/bin:$PATH"
# shellcheck source=/dev/null
source "$completion"

# Completes the words of a command line; the last word is the one being typed.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _norvo_cli 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local wanted=$1
    shift
    local got
    got="$(complete_line "$@")"
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: '$*' completes to '$got', wanted '$wanted'"
        status=1
    fi
}

mkdir "$work/here"
cd "$work/here" || exit 1
mkdir folder
touch club.norvo notes.txt settings.ini

expect "defaults diff exit history ports read write" norvo-cli ""
expect "write" norvo-cli wr
expect "--against --connect --dry-run --force --help --lang --no-history --port --repeat --settings --trace --verify --version" norvo-cli write --
expect "--force --help --lang --no-history --output --settings --trace --version" norvo-cli defaults --
expect "--force" norvo-cli read -o x --f
expect "--force --help --lang --last --no-history --settings --trace --version" norvo-cli history --
expect "club.norvo folder" norvo-cli diff club.norvo ""
expect "" norvo-cli diff club.norvo club.norvo ""
expect "--output" norvo-cli read --o
expect "club.norvo folder" norvo-cli write ""
expect "" norvo-cli write club.norvo ""
expect "club.norvo folder" norvo-cli read -o ""
expect "folder settings.ini" norvo-cli read --settings ""
expect "folder notes.txt settings.ini" norvo-cli read --trace ""
expect "zh" norvo-cli --lang z

# Every port but the simulator's leads nowhere.
ini="$work/here/settings.ini"
{
    echo "[PortMap]"
    for n in $(seq 16); do echo "COM$n=$work/none$n"; done
} >"$ini"
"$simulator" --portmap "$ini" --com 3 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
terminal="$(head -n1 "$work/sim.out")"
if [ -z "$terminal" ]; then
    echo "FAIL: the simulator did not start: $(cat "$work/sim.err")"
    exit 1
fi
# A port mapped beyond COM16 (the README's simulator port) is offered though "ports" lists
# only COM1 to COM16.
echo "com20=/dev/pts/99" >>"$ini"
expect "$(printf '%s\n' COM20 COM3 "$terminal" | sort | tr '\n' ' ' | sed 's/ $//')" \
    norvo-cli read --settings "$ini" --port ""
expect "COM20 COM3" norvo-cli --settings "$ini" write club.norvo --port = C

[ "$status" -eq 0 ] && echo "norvo-cli completes commands, options, files and ports"
exit "$status"
