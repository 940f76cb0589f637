#!/usr/bin/env bash
# Builds the DLL twice from one source tree into two fresh folders whose paths differ in name and
# length, and fails unless both builds and the DLL in the Windows build folder are byte-identical:
# a build path, a timestamp or any other accident of the build machine leaking into the binary
# shows up here as a difference.
#   check_reproducible.sh SOURCE_DIR REFERENCE_DLL [CMAKE]
set -euo pipefail
src=${1:?usage: check_reproducible.sh SOURCE_DIR REFERENCE_DLL [CMAKE]}
reference=${2:?usage: check_reproducible.sh SOURCE_DIR REFERENCE_DLL [CMAKE]}
cmake=${3:-cmake}

tmp=${TMPDIR:-/tmp}
first=""
second=""
trap 'rm -rf -- "$first" "$second"' EXIT
first=$(mktemp -d "$tmp/qn-repro.XXXXXX")
second=$(mktemp -d "$tmp/qn-reproducible-second-build.XXXXXXXXXX")

build() {
    local dir=$1 log started
    log=$(dirname "$dir")/build.log
    mkdir -p "$dir"
    started=$SECONDS
    if ! "$cmake" -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
            -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
        ! "$cmake" --build "$dir" --target QN_247_STF >>"$log" 2>&1 ||
        [ ! -f "$dir/QN_247_STF.dll" ]; then
        echo "FAIL: building QN_247_STF in $dir:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "built $dir/QN_247_STF.dll in $((SECONDS - started)) s"
}

# The two builds are independent: side by side.
build "$first/build" &
first_job=$!
build "$second/one/level/deeper/build-of-the-same-tree" &
second_job=$!
wait "$first_job" || exit 1
wait "$second_job" || exit 1
a=$first/build/QN_247_STF.dll
b=$second/one/level/deeper/build-of-the-same-tree/QN_247_STF.dll

status=0
if ! cmp "$a" "$b"; then
    echo "FAIL: two builds of the same tree in different folders differ" >&2
    status=1
fi
if [ ! -f "$reference" ]; then
    echo "FAIL: $reference does not exist (build it: cmake --preset windows && cmake --build --preset windows)" >&2
    status=1
elif ! cmp "$a" "$reference"; then
    echo "FAIL: $reference differs from a fresh build of $src; if the sources changed since" \
         "it was built, rebuild it (cmake --build --preset windows)" >&2
    status=1
fi
if [ "$status" -eq 0 ]; then
    echo "OK: both fresh builds and $reference are identical ($(stat -c %s "$a") bytes)"
fi
exit "$status"
