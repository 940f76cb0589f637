#!/usr/bin/env bash
# A full disk, by blocks and by inodes: the save and `qnst set` write the state file in place
# where its own bytes can take the record, leave a shorter file whole, and leave nothing beside
# it. The disk is a small tmpfs of the check's own, mounted in a mount namespace of its own (in a
# user namespace of its own where the machine allows one), so that nothing of the machine fills.
#
#   check_save_full_disk.sh QNST STF_SIM MODULE SCENARIO [RUNNER]
#
# With RUNNER (scripts/run-wine) the programs are the Windows build's, run under Wine.
#
# Wine's server opens files for its programs, so it must see the namespace's disk: under Wine the
# check runs alone (RUN_SERIAL), waits for the prefix's server to end, and the namespace starts a
# server of its own, which it waits for at the end.
set -euo pipefail
skip=77
runner=${5:-}
if [ -z "${QN_FULL_DISK_NAMESPACE:-}" ]; then
    export QN_FULL_DISK_NAMESPACE=1
    if [ -n "$runner" ]; then
        "$runner" wineserver -w
    fi
    for how in -Urm -m; do
        if unshare "$how" true 2>/dev/null; then
            exec unshare "$how" "$0" "$@"
        fi
    done
    echo "SKIPPED: no mount namespace of its own can be made here (unshare -Urm, unshare -m)"
    exit $skip
fi
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
run() { if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi; }

work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
end() {
    if [ -n "$runner" ]; then
        "$runner" wineserver -w
    fi
    umount "$disk" 2>/dev/null || true
    rm -rf "$work"
}
trap end EXIT
if ! mount -t tmpfs -o size=256k,nr_inodes=64,mode=755 none "$disk" 2>/dev/null; then
    echo "SKIPPED: no tmpfs can be mounted in this check's own mount namespace"
    exit $skip
fi
folder=$disk/Vornal/TK247
name="TK-247 Perm.qnst"
file=$folder/$name
fail() { echo "FAILED: $*"; exit 1; }

pattern=$(for i in $(seq 16 95); do printf '%02x' "$i"; done)
# The pattern after a save: the decision height (200) and the altimeter setting (1013.25) renewed.
saved=${pattern:0:64}00000000000069400000000000aa8f40${pattern:96}
# The pattern after `qnst set ... cap10=7`.
capped=${pattern:0:8}0700${pattern:12}
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# fresh BYTES: an empty disk with the state file holding the first BYTES of the pattern (none: no
# file).
fresh() {
    find "$disk" -mindepth 1 -delete
    mkdir -p "$folder"
    if [ "$1" -gt 0 ]; then
        printf "$(sed 's/../\\x&/g' <<<"${pattern:0:$(($1 * 2))}")" >"$file"
    fi
}
fill_blocks() { dd if=/dev/zero of="$disk/blocks" bs=4k 2>/dev/null || true; }
fill_inodes() {
    mkdir "$disk/inodes"
    local i=0
    while { : >"$disk/inodes/$i"; } 2>/dev/null; do i=$((i + 1)); done
}
save() {
    run "$stf_sim_program" --check --module "$module" --workdir "$disk" "$scenario" >/dev/null ||
        fail "$1: stf-sim failed"
}
# expect WHAT HEX: the state file holds HEX, and nothing lies beside it.
expect() {
    [ -f "$file" ] || fail "$1: no state file"
    [ "$(hex "$file")" = "$2" ] || fail "$1: the state file holds $(hex "$file")"
    [ "$(ls -A "$folder")" = "$name" ] || fail "$1: the state folder holds $(ls -A "$folder" | tr '\n' ' ')"
}
qnst_set() {
    local message
    message=$(run "$qnst_program" set "$file" cap10=7 2>&1) || fail "$1: qnst set failed: $message"
    [[ $message == *"written in place, not replaced in one step: $2 (No space left on device)"* ]] ||
        fail "$1: qnst said: $message"
}

fresh 80
fill_blocks
save "no free block"
expect "the save with no free block" "$saved"
fresh 80
fill_blocks
qnst_set "no free block" "a temporary file beside it can't be written"
expect "qnst set with no free block" "$capped"

fresh 80
fill_inodes
save "no free inode"
expect "the save with no free inode" "$saved"
fresh 80
fill_inodes
qnst_set "no free inode" "its folder takes no new file"
expect "qnst set with no free inode" "$capped"

# A file shorter than a record would need more of the disk: it stays whole, whichever runs out.
for what in blocks inodes; do
    fresh 40
    "fill_$what"
    save "a shorter file, no free $what"
    expect "the save of a shorter file with no free $what" "${pattern:0:80}"
done

# No file, and a disk with neither: nothing is made, nothing is left.
fresh 0
fill_blocks
fill_inodes
save "an empty folder on a full disk"
[ -z "$(ls -A "$folder")" ] || fail "a full disk: the state folder holds $(ls -A "$folder" | tr '\n' ' ')"
echo "full disk${runner:+ under Wine}: written in place where the file's bytes take the record, else kept whole"
