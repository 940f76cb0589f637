#!/usr/bin/env bash
# The pictures in a folder are the ones the module draws today: each is drawn again into a
# temporary folder and compared byte for byte, and the folder holds no picture that isn't drawn.
# Usage: check_pictures.sh PICTURES-DIR [STF-PICTURES MODULE [RUNNER...]]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
committed=${1:?usage: check_pictures.sh PICTURES-DIR [STF-PICTURES MODULE [RUNNER...]]}
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
if ! "$here/../../scripts/draw-pictures.sh" "$fresh" "${@:2}"; then
    echo "FAILED: the pictures could not be drawn"
    exit 1
fi
wrong=0
for drawn in "$fresh"/*.svg; do
    name=$(basename "$drawn")
    if [ ! -f "$committed/$name" ]; then
        echo "FAILED: $committed/$name is missing"
        wrong=1
    elif ! cmp -s "$drawn" "$committed/$name"; then
        echo "FAILED: $committed/$name is stale: the module draws it otherwise now"
        diff "$committed/$name" "$drawn" | head -n 6
        wrong=1
    fi
done
for kept in "$committed"/*.svg; do
    [ -e "$kept" ] || continue
    if [ ! -f "$fresh/$(basename "$kept")" ]; then
        echo "FAILED: $kept is drawn by nothing"
        wrong=1
    fi
done
if [ "$wrong" -ne 0 ]; then
    echo "make pictures draws them again"
    exit 1
fi
echo "$(ls "$fresh" | wc -l) pictures, each as the module draws it"
