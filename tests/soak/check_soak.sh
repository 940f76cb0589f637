#!/usr/bin/env bash
# The soak's checks for CTest, each in a fresh working folder:
#   check_soak.sh held SOAK MODULE SEED EVENTS
#       the flight holds: no mismatch, flat memory, nothing allocated on the hot paths
#   check_soak.sh planted transmission|save SOAK MODULE SEED EVENTS
#       one expected value made wrong on purpose is reported, as exactly one mismatch
#   check_soak.sh same X87 RUN_WINE SOAK_EXE DLL SOAK MODULE SEED EVENTS
#       the flight on the real DLL under Wine, at that x87 precision, holds and gives the same
#       digest of every call and file as on the native build
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
fresh() {
    rm -rf "$work/$1" && mkdir -p "$work/$1" && echo "$work/$1"
}
# Runs one flight; its output is in $work/NAME.out and shown.
flight() {
    local name=$1
    shift
    local dir
    dir=$(fresh "$name")
    "$@" --workdir "$dir" >"$work/$name.out" 2>&1
    local status=$?
    tr -d '\r' <"$work/$name.out" >"$work/$name.txt"
    cat "$work/$name.txt"
    return $status
}
line() { grep -m1 "^  $2: " "$work/$1.txt"; }

case ${1:-} in
held)
    soak=$2 module=$3 seed=$4 events=$5
    flight native "$soak" --module "$module" --seed "$seed" --events "$events" ||
        fail "the flight did not hold"
    grep -q '^  mismatches: 0$' "$work/native.txt" || fail "no count of mismatches"
    grep -q '^  verdict: held$' "$work/native.txt" || fail "no verdict"
    ;;
planted)
    what=$2 soak=$3 module=$4 seed=$5 events=$6
    flight planted "$soak" --module "$module" --seed "$seed" --events "$events" --plant "$what"
    status=$?
    [ "$status" -eq 1 ] || fail "a wrong $what expectation gave exit code $status, not 1"
    grep -q '^  mismatches: 1$' "$work/planted.txt" ||
        fail "a wrong $what expectation was not reported as exactly one mismatch"
    case $what in
    transmission) pattern='^MISMATCH at event [0-9]* (.*): sent \[.*\], the model expected \[' ;;
    save) pattern='^MISMATCH at event [0-9]* (.*): state file ".*" holds file [0-9a-f]*, the model expected file ' ;;
    esac
    grep -q "$pattern" "$work/planted.txt" || fail "the mismatch does not say what was sent and what was expected"
    echo "the planted wrong $what expectation was caught"
    ;;
same)
    x87=$2 run_wine=$3 soak_exe=$4 dll=$5 soak=$6 module=$7 seed=$8 events=$9
    flight native "$soak" --module "$module" --seed "$seed" --events "$events" ||
        fail "the native flight did not hold"
    flight wine "$run_wine" "$soak_exe" --module "$dll" --seed "$seed" --events "$events" \
        --x87 "$x87" || fail "the flight on the DLL at $x87-bit x87 precision did not hold"
    grep -q "^  x87: $x87-bit precision kept" "$work/wine.txt" || fail "no x87 precision was kept"
    for what in checked events faults paths mismatches digest; do
        [ "$(line native "$what")" = "$(line wine "$what")" ] ||
            fail "the $what line differs: native '$(line native "$what")', DLL '$(line wine "$what")'"
    done
    echo "the same flight on both builds, x87 at $x87 bits: $(line wine digest)"
    ;;
*)
    echo "usage: check_soak.sh held|planted|same ..." >&2
    exit 2
    ;;
esac
