#!/usr/bin/env bash
# Programs at the state folder at once, in two rounds. With a fifth argument, the Windows programs
# run under that runner (Wine).
#   check_save_concurrency.sh QNST STF_SIM MODULE SAVES [RUNNER]
# 1. Two files: stf-sim saving aircraft "TK-247 Mine" again and again while qnst rewrites
#    Other.qnst beside it, one run after the other, until the saves are done. Each file must then
#    hold only its own record, and every qnst run must have written (on Windows stf-sim looking at
#    the folder after each step holds the files open for a moment).
# 2. One file: stf-sim saving "TK-247 Mine" with a new decision height each time, and checking
#    after every save that the file holds it, while `qnst show` reads that file in two loops (on
#    Windows a reader holding the file open keeps it from being replaced for that moment). No save
#    may be lost.
# After each round the folder holds nothing but the state files.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
saves=$4
runner=${5:-}

run() {
    if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Vornal/TK247"
fail() { echo "FAILED: $*"; exit 1; }
mine="Vornal\\TK247\\TK-247 Mine.qnst"

pattern() { for i in $(seq "$1" $(($1 + 79))); do printf '%02x ' $((i % 256)); done; }
mine_bytes=$(pattern 16)
other=$(pattern 144)
words() { echo $(sed 's/ /\n/g' <<<"$1" | sed -n "$2,$3p"); }
# The save renews the decision height (200) and the altimeter setting (1013.25).
saved="$(words "$mine_bytes" 1 32) 00 00 00 00 00 00 69 40 00 00 00 00 00 aa 8f 40 $(words "$mine_bytes" 49 80)"
printf "$(sed 's/\([0-9a-f][0-9a-f]\) */\\x\1/g' <<<"$other")" >"$work/Vornal/TK247/Other.qnst"

{
    echo 'title "TK-247 Mine"'
    echo 'simvar "DECISION HEIGHT" feet 0 200'
    echo "file \"$mine\" hex $mine_bytes"
    echo 'load'
    echo 'gauge g'
    echo 'connect g'
    echo 'simvar "KOHLSMAN SETTING MB" millibars 0 1013.25'
    echo 'service g pre-update'
    for _ in $(seq "$saves"); do echo 'key 65575'; done
    echo "expect file \"$mine\" hex $saved"
} >"$work/saves.stf"

run "$stf_sim_program" --check --module "$module" --workdir "$work" "$work/saves.stf" \
    >"$work/trace.txt" 2>&1 &
saver=$!
sets=0
written=0
refused=0
while kill -0 $saver 2>/dev/null; do
    sets=$((sets + 1))
    if run "$qnst_program" set "$work/Vornal/TK247/Other.qnst" cap10=$sets >/dev/null 2>"$work/said"; then
        written=$sets
    else
        refused=$((refused + 1))
        tr -d '\r' <"$work/said" >>"$work/refusals"
    fi
done
wait $saver || { grep FAILED "$work/trace.txt" | cut -c 1-400; fail "TK-247 Mine.qnst took bytes not its own"; }
[ "$refused" = 0 ] || fail "$refused of $sets qnst runs wrote nothing: $(sort "$work/refusals" | uniq -c)"
[ "$sets" -ge 5 ] || fail "only $sets qnst runs during the saves"

# The last value a run wrote, and nothing else.
expected="$(words "$other" 1 4) $(printf '%02x %02x' $((written % 256)) $((written / 256))) $(words "$other" 7 80)"
[ "$(od -An -v -tx1 "$work/Vornal/TK247/Other.qnst" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')" = "$expected" ] ||
    fail "Other.qnst took bytes not its own"
left=$(ls -A "$work/Vornal/TK247" | tr '\n' '|')
[ "$left" = "Other.qnst|TK-247 Mine.qnst|" ] || fail "the state folder holds $left"
echo "two files: $sets qnst runs during the saves, all written; each file holds its own record"

rm -f "$work/Vornal/TK247/Other.qnst"
{
    echo 'title "TK-247 Mine"'
    echo "file \"$mine\" state cap10=7"
    echo 'load'
    echo 'gauge g'
    echo 'connect g'
    for i in $(seq "$saves"); do
        echo "simvar \"DECISION HEIGHT\" feet 0 $i"
        echo 'service g pre-update'
        echo 'key 65575'
        echo "expect state \"$mine\" decisionHeightFeet=$i cap10=7"
    done
} >"$work/saves.stf"
# The state file the first run's saves left is replaced: --overwrite, as it is the run's own.
run "$stf_sim_program" --check --module "$module" --workdir "$work" --overwrite "$work/saves.stf" \
    >"$work/trace.txt" 2>&1 &
saver=$!
for reader in 1 2; do
    (
        n=0
        while kill -0 $saver 2>/dev/null; do
            run "$qnst_program" show "$work/Vornal/TK247/TK-247 Mine.qnst" >/dev/null 2>&1 || true
            n=$((n + 1))
        done
        echo $n >"$work/reads.$reader"
    ) &
done
status=0
wait $saver || status=$?
wait
reads=$(($(cat "$work/reads.1") + $(cat "$work/reads.2")))
lost=$(grep -c '^  FAILED' "$work/trace.txt" || true)
if [ "$lost" != 0 ] || [ "$status" != 0 ]; then
    grep '^  FAILED' "$work/trace.txt" | head -3 | cut -c 1-200 || true
    fail "$lost of $saves saves lost beside $reads qnst show runs (stf-sim exited with $status)"
fi
left=$(ls -A "$work/Vornal/TK247" | tr '\n' '|')
[ "$left" = "TK-247 Mine.qnst|" ] || fail "the state folder holds $left"
echo "one file: none of $saves saves lost beside $reads qnst show runs"
