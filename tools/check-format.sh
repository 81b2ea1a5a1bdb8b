#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the files, when a tracked C++ source or header differs from what clang-format
# makes of it with the project's .clang-format. With --fix, formats them in place instead.
# Debian 12's clang-format (14) is the one the style is checked with: other versions place a few
# constructs differently.
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-clang-format}"
if ! version="$("$format" --version)"; then
    echo "No $format (Debian: clang-format)" >&2
    exit 2
fi
case "$version" in
*" version 14."*) ;;
*) echo "Warning: $version; the style is checked with version 14" >&2 ;;
esac
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1-}" = --fix ]; then
    "$format" -i --style=file -- "${files[@]}"
    exit 0
fi
# One run over all of them; each difference is reported as "file:line:column: error: ...".
mapfile -t off < <("$format" --style=file --dry-run -Werror -- "${files[@]}" 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ "${#off[@]}" -gt 0 ]; then
    echo "Not formatted as .clang-format asks (tools/check-format.sh --fix formats them):"
    printf '  %s\n' "${off[@]}"
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted as .clang-format asks."
