#!/usr/bin/env bash
# A writer whose new temporary file another writer's sweep removes between its creation and its
# lock (the preloaded SWEEP library makes that happen on every run) loses no write: `qnst set` and
# the module's save both still replace the file in one step (a new file takes its name, where a
# write in place would keep the old one), and the folder then holds nothing but it.
#   check_sweep_before_lock.sh SWEEP QNST STF_SIM MODULE SCENARIO
set -euo pipefail
sweep=$1
qnst_program=$2
stf_sim_program=$3
module=$4
scenario=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/Vornal/TK247"
mkdir -p "$folder"
fail() { echo "FAILED: $*"; exit 1; }
only_the_file() {
    local names
    names=$(ls -A "$folder")
    [ "$names" = "$1" ] || fail "after $2 the folder holds: $(tr '\n' ' ' <<<"$names")"
}
swept() { grep -q '^swept before the lock: ' "$1" || fail "$2: no temporary file was swept"; }
inode() { stat -c %i "$1"; }
replaced() { [ "$(inode "$1")" != "$2" ] || fail "$3 wrote the file in place, not in one step"; }

file="$folder/Other.qnst"
"$qnst_program" new "$file" >/dev/null
before=$(inode "$file")
LD_PRELOAD=$sweep "$qnst_program" set "$file" cap10=7 2>"$work/qnst.err" ||
    fail "qnst set: $(cat "$work/qnst.err")"
swept "$work/qnst.err" "qnst set"
[ "$(grep -vc '^swept before the lock: ' "$work/qnst.err")" = 0 ] ||
    fail "qnst set said: $(grep -v '^swept before the lock: ' "$work/qnst.err")"
replaced "$file" "$before" "qnst set"
"$qnst_program" show "$file" | grep -Eq '^cap10 +[a-z0-9_]+ +[0-9]+ +7$' || fail "qnst set did not write cap10=7"
only_the_file "Other.qnst" "qnst set"
echo "qnst set wrote its field"

rm "$file"
# The save renews the decision height of a file that is there (a first save writes the fresh record).
"$qnst_program" new "$folder/TK-247 Perm.qnst" >/dev/null
before=$(inode "$folder/TK-247 Perm.qnst")
LD_PRELOAD=$sweep "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" \
    >/dev/null 2>"$work/save.err" || fail "the save's scenario: $(cat "$work/save.err")"
swept "$work/save.err" "the save"
replaced "$folder/TK-247 Perm.qnst" "$before" "the save"
"$qnst_program" show "$folder/TK-247 Perm.qnst" | grep -Eq '^decisionHeightFeet +double +32 +200$' ||
    fail "the save did not write the decision height"
only_the_file "TK-247 Perm.qnst" "the save"
echo "the module's save wrote its file"
