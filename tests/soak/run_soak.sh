#!/usr/bin/env bash
# `make soak`: the long flight on the native build, with a progress line every million events,
# then the same flight, shorter, on the real DLL under Wine at 24-, 53- and 64-bit x87 precision,
# each compared with the native flight of the same length: the same digest of every call the
# module made and of every file it saved.
#
#   run_soak.sh NATIVE_BUILD WINDOWS_BUILD RUN_WINE
#
# SOAK_EVENTS (10000000), SOAK_WINE_EVENTS (1000000) and SOAK_SEED (1) change the flight; the
# working folders are made under TMPDIR and removed afterwards.
set -uo pipefail
native=$1 windows=$2 run_wine=$3
events=${SOAK_EVENTS:-10000000}
wine_events=${SOAK_WINE_EVENTS:-1000000}
seed=${SOAK_SEED:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# One flight in a fresh folder: its output shown and kept in $work/NAME.txt, its time and peak
# memory as GNU time measures them in $work/NAME.time.
flight() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    /usr/bin/time -f '%e s, peak resident %M kB' -o "$work/$name.time" "$@" --workdir "$work/$name" \
        --seed "$seed" | tr -d '\r' | tee "$work/$name.txt"
    local result=${PIPESTATUS[0]}
    echo "  measured: $(cat "$work/$name.time")"
    rm -rf "${work:?}/$name"
    return "$result"
}
line() { grep -m1 "^  $2: " "$work/$1.txt"; }

echo "== the long flight: $events events on the native build"
flight long "$native/soak" --module "$native/QN_247_STF.so" --events "$events" \
    --progress 1000000 || status=1

echo
echo "== the same flight, $wine_events events, on the native build and on the DLL under Wine"
flight reference "$native/soak" --module "$native/QN_247_STF.so" --events "$wine_events" ||
    status=1
for x87 in 24 53 64; do
    echo
    echo "-- x87 precision $x87 bits"
    flight "wine$x87" "$run_wine" "$windows/soak.exe" --module "$windows/QN_247_STF.dll" \
        --events "$wine_events" --x87 "$x87" || status=1
    for what in checked events faults paths mismatches digest; do
        if [ "$(line reference "$what")" != "$(line "wine$x87" "$what")" ]; then
            echo "FAILED: at $x87 bits the $what line differs from the native flight's:"
            echo "  native: $(line reference "$what")"
            echo "  DLL:    $(line "wine$x87" "$what")"
            status=1
        fi
    done
done

echo
if [ "$status" -eq 0 ]; then
    echo "soak: held. $events events natively; $wine_events on the DLL at 24, 53 and 64 bits, the" \
        "same $(line reference digest | sed 's/^ *//') as natively"
else
    echo "soak: FAILED"
fi
exit "$status"
