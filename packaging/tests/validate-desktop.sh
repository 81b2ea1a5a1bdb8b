#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates the desktop entry; hints are shown but only errors fail.
# Usage: validate-desktop.sh DESKTOP_FILE
set -euo pipefail
if ! command -v desktop-file-validate >/dev/null; then
    echo "SKIP: desktop-file-validate is not installed (Debian: desktop-file-utils)"
    exit 77
fi
desktop-file-validate "$1"
echo "desktop entry valid"
