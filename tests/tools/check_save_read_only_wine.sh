#!/usr/bin/env bash
# The Windows build over a read-only state file: Wine marks a file without write permission
# read-only, even for root, and a plain write on Windows can't open a read-only file. The save
# and `qnst set` must leave it exactly as it is, as the Linux build does.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
runner=$5

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/Vornal/TK247"
file="$work/Vornal/TK247/TK-247 Perm.qnst"
fail() { echo "FAILED: $*"; exit 1; }

for i in $(seq 16 95); do printf "\\x$(printf '%02x' "$i")"; done >"$file"
chmod 444 "$file"
before=$(od -An -v -tx1 "$file")
"$runner" "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" >/dev/null ||
    fail "stf-sim failed"
[ "$(od -An -v -tx1 "$file")" = "$before" ] || fail "the save replaced a read-only file"
if "$runner" "$qnst_program" set "$file" cap10=7 >/dev/null 2>&1; then
    fail "qnst set reported a write to a read-only file"
fi
[ "$(od -An -v -tx1 "$file")" = "$before" ] || fail "qnst set replaced a read-only file"
[ "$(stat -c %a "$file")" = 444 ] || fail "the file's mode changed to $(stat -c %a "$file")"
[ "$(ls -A "$work/Vornal/TK247")" = "TK-247 Perm.qnst" ] || fail "a stray file is left"
echo "read-only state file under Wine: left as it was"
