#!/usr/bin/env bash
# Runs the profile-file table in a fresh working folder: natively, under Wine, or both, and then
# the two must print the same lines.
#   check_profiles.sh NATIVE_PROGRAM | --wine RUN_WINE WINDOWS_PROGRAM | --both NATIVE RUN_WINE WINDOWS
# With --sweep the programs are profile_sweep's: the native one writes COUNT files from SEED, and
# both builds read those same files, which must read alike, file by file.
#   check_profiles.sh --sweep NATIVE RUN_WINE WINDOWS SEED COUNT
# With --units, every UTF-16 unit as a value, and what the code page makes of it, read alike, and
# as kernel32 read them when RECORDED (the digest of its reading) was taken; with --utf8, UTF-8 of
# every shape, well formed or not, from SEED, likewise. --recorded-units and --recorded-utf8 read
# natively alone and hold the reading to RECORDED, so that the native tests see every value.
#   check_profiles.sh --units NATIVE RUN_WINE WINDOWS [RECORDED]
#   check_profiles.sh --utf8 NATIVE RUN_WINE WINDOWS SEED [RECORDED]
#   check_profiles.sh --recorded-units NATIVE RECORDED
#   check_profiles.sh --recorded-utf8 NATIVE SEED RECORDED
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The paths some cases read instead of a file, made in each working folder: a reader that waits
# on the FIFO, or reads the endless device, fails by the timeout. The device is the test's own
# node with the zero device's numbers (1, 5), never one of the machine's; where mknod is refused
# (an unprivileged run) or the folder won't open devices (nodev), there is none, and
# QN_NO_OWN_DEVICE tells the reader why, which skips the case and says so.
own_device() {  # PATH
    local why
    [ ! -c "$1" ] || return 0
    if ! why=$(mknod "$1" c 1 5 2>&1); then
        export QN_NO_OWN_DEVICE="mknod is refused here: ${why##*: }"
    elif ! why=$(head -c 1 "$1" 2>&1 >/dev/null); then
        rm -f "$1"
        export QN_NO_OWN_DEVICE="a device made here can't be opened (a nodev mount?): ${why##*: }"
    fi
}
in_folder() {
    mkdir -p "$work/$1/Vornal/TK247/folder"
    [ -p "$work/$1/Vornal/TK247/fifo" ] || mkfifo "$work/$1/Vornal/TK247/fifo"
    own_device "$work/$1/Vornal/TK247/device"
    # Standard input closed: a reader must take descriptor 0 for a file like any other.
    (cd "$work/$1" && shift && timeout 120 "$@" <&-) | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
# A reading, held to the digest of kernel32's that RECORDED keeps.
held_to_recorded() {  # READING RECORDED WHO MODE
    local digest
    digest=$(sha256sum <"$1" | cut -d' ' -f1)
    if [ "$digest" != "$(cat "$2")" ]; then
        echo "FAILED: $3 reads the values otherwise than kernel32 did when $2 was recorded" \
            "(digest $digest); check_profiles.sh $4 shows which values differ"
        exit 1
    fi
    echo "$(wc -l <"$1") values read as kernel32 read them when $(basename "$2") was recorded"
}
case $1 in
--wine)
    mkdir "$work/w"
    in_folder w "$2" "$3"
    ;;
--both)
    mkdir "$work/n" "$work/w"
    in_folder n "$2" >"$work/native.txt" || true
    in_folder w "$3" "$4" >"$work/wine.txt" || true
    if ! diff -u "$work/native.txt" "$work/wine.txt"; then
        echo "FAILED: the native reader and kernel32's read the table differently"
        exit 1
    fi
    echo "both builds read the table alike"
    ;;
--sweep)
    mkdir "$work/n"
    in_folder n "$2" write "$5" "$6"
    in_folder n "$2" read "$6" >"$work/native.txt"
    in_folder n "$3" "$4" read "$6" >"$work/wine.txt"
    differing=$(diff "$work/native.txt" "$work/wine.txt" | grep -c '^<' || true)
    echo "$differing of $6 files (seed $5) read differently"
    if [ "$differing" -ne 0 ]; then
        diff "$work/native.txt" "$work/wine.txt" | head -40
        exit 1
    fi
    ;;
--units | --utf8)
    kind=${1#--}
    mkdir "$work/n"
    seed=()
    [ "$kind" = units ] || seed=("$5")
    in_folder n "$2" "write-$kind" "${seed[@]}"
    in_folder n "$2" "read-$kind" >"$work/native.txt"
    in_folder n "$3" "$4" "read-$kind" >"$work/wine.txt"
    differing=$(diff "$work/native.txt" "$work/wine.txt" | grep -c '^<' || true)
    echo "$differing of $(wc -l <"$work/wine.txt") values read differently"
    if [ "$differing" -ne 0 ] || [ ! -s "$work/wine.txt" ]; then
        diff "$work/native.txt" "$work/wine.txt" | head -40
        exit 1
    fi
    recorded=${5:-}
    [ "$kind" = units ] || recorded=${6:-}
    if [ -n "$recorded" ]; then
        held_to_recorded "$work/wine.txt" "$recorded" "kernel32 now" "--$kind"
    fi
    ;;
--recorded-units | --recorded-utf8)
    kind=${1#--recorded-}
    seed=()
    recorded=$3
    [ "$kind" = units ] || { seed=("$3"); recorded=$4; }
    mkdir "$work/n"
    in_folder n "$2" "write-$kind" "${seed[@]}"
    in_folder n "$2" "read-$kind" >"$work/native.txt"
    held_to_recorded "$work/native.txt" "$recorded" "the stand-in" "--$kind"
    ;;
*)
    mkdir "$work/n"
    in_folder n "$1"
    ;;
esac
