#!/usr/bin/env bash
# Draws the README's pictures into a folder, each from a run of the module in the stand-in
# simulator. `make pictures` draws them into docs/pictures; the test `pictures.current` draws them
# into a temporary folder and compares. One list of pictures, for both.
# Usage: draw-pictures.sh OUTDIR [STF-PICTURES MODULE [RUNNER...]]
#   STF-PICTURES and MODULE default to the native build's; RUNNER (scripts/run-wine) runs a
#   Windows stf-pictures.exe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: draw-pictures.sh OUTDIR [STF-PICTURES MODULE [RUNNER...]]}
pictures=${2:-$top/build/native/stf-pictures}
module=${3:-$top/build/native/QN_247_STF.so}
runner=("${@:4}")
if [ ! -d "$out" ]; then
    echo "draw-pictures.sh: $out: no such folder" >&2
    exit 2
fi
draw() { "${runner[@]}" "$pictures" --module "$module" "$@"; }
draw transfer "$out/trim_transfer.svg"
draw release "$top/scenarios/trim_release.stf" "$out/trim_release.svg"
draw systems "$top/scenarios/first_flight_systems.stf" "$out/first_flight_systems.svg"
