#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built norvo-config .deb: its control fields, that it depends on Debian's Qt 6 runtime
# packages, that it holds exactly the installed files, with stripped programs, that its changelog
# names its version, and that lintian finds no error in it (its warnings are printed).
# Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$1
status=0
field() { dpkg-deb -f "$deb" "$1"; }
complain() { echo "FAIL: $*"; status=1; }

dpkg-deb -I "$deb"

[ "$(field Package)" = norvo-config ] || complain "Package is '$(field Package)'"
[ "$(field Section)" = hamradio ] || complain "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || complain "no Maintainer"
[ -n "$(field Version)" ] || complain "no Version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || complain "Architecture is '$(field Architecture)'"
depends=",$(field Depends | tr -d ' '),"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
    case "$depends" in *",$package"[,\(]*) ;; *) complain "Depends lacks $package" ;; esac
done
case ",$(field Recommends | tr -d ' ')," in *,fonts-noto-cjk,*) ;; *) complain "Recommends lacks fonts-noto-cjk" ;; esac

expected="$(sort <<'LIST'
usr/bin/norvo-cli
usr/bin/norvo-config
usr/bin/norvo-sim
usr/share/applications/norvo-config.desktop
usr/share/bash-completion/completions/norvo-cli
usr/share/icons/hicolor/128x128/apps/norvo-config.png
usr/share/icons/hicolor/256x256/apps/norvo-config.png
usr/share/icons/hicolor/64x64/apps/norvo-config.png
usr/share/icons/hicolor/scalable/apps/norvo-config.svg
usr/share/metainfo/io.github.norvo.NorvoConfig.metainfo.xml
usr/share/man/man1/norvo-config.1.gz
usr/share/man/man1/norvo-cli.1.gz
usr/share/man/man1/norvo-sim.1.gz
usr/share/doc/norvo-config/copyright
usr/share/doc/norvo-config/changelog.Debian.gz
usr/share/mime/packages/norvo-config.xml
LIST
)"
actual="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)"
if [ "$actual" != "$expected" ]; then
    complain "files differ from the expected list (< expected, > packaged):"
    diff <(echo "$expected") <(echo "$actual") || true
fi

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in norvo-config norvo-cli norvo-sim; do
    file -b "$unpacked/usr/bin/$program" | grep -q ', stripped' || complain "$program is not stripped"
done
doc="$unpacked/usr/share/doc/norvo-config"
if [ -f "$doc/changelog.Debian.gz" ]; then
    gzip -dc "$doc/changelog.Debian.gz" >"$unpacked/changelog"
    logged="$(dpkg-parsechangelog -l "$unpacked/changelog" -S Version)"
    [ "$logged" = "$(field Version)" ] || complain "changelog names $logged, the package is $(field Version)"
fi
if [ -f "$doc/copyright" ]; then
    head -n1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        complain "copyright is not in the machine-readable format"
fi

if command -v lintian >/dev/null; then
    # Run as root (CI), lintian asks to be told that this is meant.
    lintian --allow-root --fail-on error --display-info "$deb" || complain "lintian reports errors"
else
    complain "lintian is not installed (Debian: lintian)"
fi

# Settings files open with the program: the desktop entry takes a file and names the MIME type
# that the package's shared-mime-info file gives to *.norvo.
desktop="$unpacked/usr/share/applications/norvo-config.desktop"
grep -qx 'Exec=norvo-config %f' "$desktop" || complain "the desktop entry does not pass a file"
grep -qx 'MimeType=application/x-norvo-profile;' "$desktop" ||
    complain "the desktop entry does not open application/x-norvo-profile"
mime="$unpacked/usr/share/mime"
update-mime-database "$mime" >/dev/null 2>&1
grep -qx '50:application/x-norvo-profile:\*\.norvo' "$mime/globs2" ||
    complain "the package does not map *.norvo to application/x-norvo-profile"

# The command line runs from the package without a display, and explains itself.
help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$unpacked/usr/bin/norvo-cli" --help)" ||
    complain "norvo-cli --help failed"
for word in ports read write exit defaults --port --verify; do
    grep -q -- "$word" <<<"$help" || complain "norvo-cli --help does not mention $word"
done

if [ "$status" -eq 0 ]; then
    echo "package OK: $(basename "$deb"), $(stat -c %s "$deb") bytes, $(echo "$actual" | wc -l) files"
fi
exit "$status"
