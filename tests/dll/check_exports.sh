#!/usr/bin/env bash
# The simulator finds the module's records by name, so the DLL's export name table must list
# ImportTable and Linkage and nothing else; binutils' reading is a second opinion beside our own
# PE reader.
#   check_exports.sh DLL [OBJDUMP]
set -euo pipefail
dll=${1:?usage: check_exports.sh DLL [OBJDUMP]}
objdump=${2:-i686-w64-mingw32-objdump}

if [ ! -f "$dll" ]; then
    echo "FAIL: $dll does not exist (build it: cmake --preset windows && cmake --build --preset windows)" >&2
    exit 1
fi
if ! command -v "$objdump" >/dev/null 2>&1; then
    echo "FAIL: $objdump not found (Debian package binutils-mingw-w64-i686)" >&2
    exit 1
fi

if ! dump=$("$objdump" -p "$dll"); then
    echo "FAIL: $objdump cannot read $dll" >&2
    exit 1
fi
# The names are the "[   N] Name" lines between the table's heading and the next blank line.
if ! grep -q '^\[Ordinal/Name Pointer\] Table' <<<"$dump"; then
    echo "FAIL: $objdump -p shows no export name table in $dll" >&2
    exit 1
fi
names=$(awk '
    /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
    inside && /^[[:space:]]*$/ { exit }
    inside && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { print $NF }
' <<<"$dump" | LC_ALL=C sort)
expected=$'ImportTable\nLinkage'

if [ "$names" != "$expected" ]; then
    echo "FAIL: $dll exports these names:" >&2
    mapfile -t listed <<<"${names:-(none)}"
    printf '    %s\n' "${listed[@]}" >&2
    echo "expected exactly ImportTable and Linkage" >&2
    exit 1
fi
echo "OK: $dll exports exactly ImportTable and Linkage"
