#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates the installed AppStream data as a software centre sees it: the metainfo file on its own,
# then the staged tree, which also checks that the desktop entry and the icon it names are there.
# Usage: validate-metainfo.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 app_id=$2
if ! command -v appstreamcli >/dev/null; then
    echo "SKIP: appstreamcli is not installed (Debian: appstream)"
    exit 77
fi
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate-tree --no-net "$stage"
