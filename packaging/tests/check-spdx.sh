#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the project's source files whose first lines do not carry the licence's SPDX line, and
# fails when there is one. Usage: check-spdx.sh [REPOSITORY]   (default: this script's clone)
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
line='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
# Source files: C++, CMake, shell, the window form, manual pages, desktop and AppStream data.
while IFS= read -r file; do
    if ! head -n 3 "$file" | grep -qF "$line"; then
        echo "$file"
        missing=$((missing + 1))
    fi
done < <(git ls-files -- '*.cpp' '*.h' '*.ui' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
    '*.1' '*.desktop' '*.metainfo.xml' '.ci/run' 'packaging/completion/*')
if [ "$missing" -gt 0 ]; then
    echo "$missing source files lack the line '$line'"
    exit 1
fi
echo "every source file carries '$line'"
