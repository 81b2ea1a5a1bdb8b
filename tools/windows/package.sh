#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zip and the NSIS installer of a Windows build (tools/windows/build.sh calls it):
#   package.sh BUILD-DIR QT-DIR
# Writes BUILD-DIR/norvo-config-<version>-windows-x64.zip, ...-setup.exe and the source archive
# norvo-config-<version>-source.tar.gz. Ships Qt's own
# Qt6SerialPort.dll from QT-DIR, not the Wine-patched one the tests in BUILD-DIR ran with.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
qt="$(cd "$2" && pwd)"
triple=x86_64-w64-mingw32
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="norvo-config-$version-windows-x64"
stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage"

# Where a DLL the programs name may come from; a DLL found nowhere here is Windows' own.
search=("$qt/bin" "/usr/lib/gcc/$triple/12-posix" "/usr/$triple/lib")
find_dll() {
    local d
    for d in "${search[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return; }
    done
    return 0
}
# Copies a program or plugin (stripped) and, once each, every DLL it needs that Windows lacks.
declare -A shipped=()
ship() { # FILE DESTINATION-FOLDER
    local file="$1" dest="$2" dll path
    mkdir -p "$dest"
    "$triple-strip" -o "$dest/$(basename "$file")" "$file"
    while read -r dll; do
        [ -n "${shipped[${dll,,}]:-}" ] && continue
        path="$(find_dll "$dll")"
        [ -n "$path" ] || continue
        shipped[${dll,,}]=1
        ship "$path" "$stage"
    done < <("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
}
ship "$build/norvo-config.exe" "$stage"
ship "$build/norvo-cli.exe" "$stage"
ship "$qt/plugins/platforms/qwindows.dll" "$stage/platforms"
ship "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles"

# Text files for Notepad: CR LF line ends.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf "$root/LICENSE" "$stage/LICENSE.txt"
sed "s/@VERSION@/$version/g" "$root/packaging/windows/README.txt" | sed 's/\r*$/\r/' >"$stage/README.txt"
crlf "$root/packaging/windows/QT-NOTICE.txt" "$stage/QT-NOTICE.txt"
mkdir -p "$stage/licenses"
crlf /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64.txt"

echo "shipped:"
(cd "$stage" && find . -type f | sort | sed 's/^\.\//  /')

# The zip: one folder of the release's name. Stamps fixed so that the same build zips the same.
zip="$build/$name.zip"
rm -f "$zip"
find "$build/package" -exec touch -d "@${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}" {} +
(cd "$build/package" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$zip" -@)
echo "wrote $zip"

# The source of this very build, published beside the zip and the installer (README.txt names it).
source="$build/norvo-config-$version-source.tar.gz"
git -C "$root" archive --format=tar.gz --prefix="norvo-config-$version/" -o "$source" HEAD
echo "wrote $source"

# The installer: the installer and uninstaller name the very files staged above.
nsis="$build/package/nsis"
mkdir -p "$nsis"
(
    cd "$stage"
    find . -mindepth 1 -type d | LC_ALL=C sort | while read -r d; do
        d="${d#./}"
        echo "CreateDirectory \"\$INSTDIR\\${d//\//\\}\""
    done
    find . -type f | LC_ALL=C sort | while read -r f; do
        f="${f#./}"
        dir="$(dirname "$f")"
        out='$INSTDIR'
        [ "$dir" = . ] || out="\$INSTDIR\\${dir//\//\\}"
        echo "SetOutPath \"$out\""
        echo "File \"$stage/$f\""
    done
) >"$nsis/install-files.nsh"
(
    cd "$stage"
    find . -type f | LC_ALL=C sort | while read -r f; do
        f="${f#./}"
        echo "Delete \"\$INSTDIR\\${f//\//\\}\""
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r d; do
        d="${d#./}"
        echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
    done
) >"$nsis/uninstall-files.nsh"
size_kb="$(du -sk "$stage" | cut -f1)"
setup="$build/$name-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DOUTFILE="$setup" -DFILES="$nsis" -DSIZE_KB="$size_kb" \
    -DICON="$root/packaging/icons/norvo-config.ico" -DLICENSE="$stage/LICENSE.txt" \
    "$root/packaging/windows/installer.nsi"
echo "wrote $setup"
