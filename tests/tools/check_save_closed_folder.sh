#!/usr/bin/env bash
# A state folder that takes no new file (read-only to the writer), holding a file the writer may
# write: the save and `qnst set` write it in place, and qnst says that the folder takes no new
# file, not that every temporary slot is taken. Permission bits don't stop root, so the folder
# and the file belong to user 65534 and the programs run as root of a user namespace of their
# own, where that user is no one they may override.
#
#   check_save_closed_folder.sh QNST STF_SIM MODULE SCENARIO [RUNNER]
#
# With RUNNER (scripts/run-wine) the programs are the Windows build's, run under Wine; Wine's
# server creates files for its programs, so it must run in the namespace too: the check runs
# alone (RUN_SERIAL), waits for the prefix's server to end before, and for its own after.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
runner=${5:-}
skip=77
nobody=65534
if [ "$(id -u)" != 0 ] || ! unshare -Ur true 2>/dev/null; then
    echo "SKIPPED: needs root, to give the folder to user $nobody, and a user namespace (unshare -Ur)"
    exit $skip
fi
in_namespace() { unshare -Ur "$@"; }
run() { if [ -n "$runner" ]; then in_namespace "$runner" "$@"; else in_namespace "$@"; fi; }
wait_for_wine_server() { if [ -n "$runner" ]; then in_namespace "$runner" wineserver -w; fi; }
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d)
trap 'wait_for_wine_server; chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
folder=$work/Vornal/TK247
name="TK-247 Perm.qnst"
file=$folder/$name
mkdir -p "$folder"
pattern=$(for i in $(seq 16 95); do printf '%02x' "$i"; done)
# The pattern after a save: the decision height (200) and the altimeter setting (1013.25) renewed.
saved=${pattern:0:64}00000000000069400000000000aa8f40${pattern:96}
# The pattern after `qnst set ... cap10=7`.
capped=${pattern:0:8}0700${pattern:12}
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# put: the pattern in the file, the file and its folder user 65534's, the folder closed.
put() {
    chmod 755 "$folder"
    printf "$(sed 's/../\\x&/g' <<<"$pattern")" >"$file"
    chown $nobody:$nobody "$folder" "$file"
    chmod 666 "$file"
    chmod 555 "$folder"
}
expect() {
    [ "$(hex "$file")" = "$2" ] || fail "$1: the state file holds $(hex "$file")"
    [ "$(ls -A "$folder")" = "$name" ] || fail "$1: the state folder holds $(ls -A "$folder" | tr '\n' ' ')"
}

wait_for_wine_server
put
in_namespace touch "$folder/probe" 2>/dev/null && fail "the namespace's root could make a file in the closed folder"
message=$(run "$qnst_program" set "$file" cap10=7 2>&1) || fail "qnst set failed: $message"
[[ $message == *"written in place, not replaced in one step: its folder takes no new file (Permission denied)"* ]] ||
    fail "qnst said: $message"
expect "qnst set" "$capped"

put
run "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" >/dev/null ||
    fail "stf-sim failed"
expect "the save" "$saved"
echo "a folder that takes no new file${runner:+ under Wine}: written in place, and said so"
