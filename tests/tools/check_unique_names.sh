#!/usr/bin/env bash
# No two source files of ROOT's src/, host/ and tools/ share a name in different folders (the
# programs' main.cpp aside): a reader takes two files of one name for one room. The name is the
# file's without its extension, so a header in one folder and a source file in another are twins
# too; a source file and its header in one folder are one room.
#
#   check_unique_names.sh ROOT       exit 0 when every name is its file's alone, else name each
#   check_unique_names.sh --planted  a tree of the check's own with one shared name must fail
set -uo pipefail

check() {
    local root=$1 twins
    twins=$(cd "$root" && find src host tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) \
                ! -name main.cpp -printf '%f %h %p\n' | sed 's/^\([^ .]*\)\.[^ ]* /\1 /' |
                LC_ALL=C sort |
                awk '{ if ($1 == last && $2 != lastFolder) { print lastPath " and " $3 }
                       last = $1; lastFolder = $2; lastPath = $3 }')
    if [ -n "$twins" ]; then
        printf 'FAILED: two source files of one name: %s\n' "$twins"
        return 1
    fi
    echo "every source file's name is its own"
}

if [ "${1:-}" = --planted ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/src/panel" "$work/src/platform" "$work/host" "$work/tools/a" "$work/tools/b"
    touch "$work/src/panel/services.h" "$work/src/platform/services.h" "$work/tools/a/main.cpp" \
        "$work/tools/b/main.cpp" "$work/host/own.cpp" "$work/host/own.h" \
        "$work/src/panel/reader.h" "$work/host/reader.cpp"
    out=$(check "$work")
    if [[ $out == *"src/panel/services.h and src/platform/services.h"* &&
        $out == *"host/reader.cpp and src/panel/reader.h"* && $out != *main.cpp* &&
        $out != *own.* ]]; then
        echo "the planted twins were named; the programs' main.cpp and a room's two files let be"
        exit 0
    fi
    echo "FAILED: the planted twin was not named as it should be: $out"
    exit 1
fi
check "${1:?usage: check_unique_names.sh ROOT | --planted}"
