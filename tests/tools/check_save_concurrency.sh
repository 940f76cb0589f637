#!/usr/bin/env bash
# Two writers in one state folder at once: stf-sim saving aircraft "TK-247 Mine" again and again
# while qnst rewrites Other.qnst beside it, one run after the other, until the saves are done.
# Each file must then hold only its own record. A qnst run may fail (on Windows a replace is
# refused while anyone, here stf-sim looking at the folder after each step, has the file open),
# but then it must have changed nothing. With a fifth argument, the Windows programs run under
# that runner (Wine).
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

pattern() { for i in $(seq "$1" $(($1 + 79))); do printf '%02x ' $((i % 256)); done; }
mine=$(pattern 16)
other=$(pattern 144)
words() { echo $(sed 's/ /\n/g' <<<"$1" | sed -n "$2,$3p"); }
# The save renews the decision height (200) and the altimeter setting (1013.25).
saved="$(words "$mine" 1 32) 00 00 00 00 00 00 69 40 00 00 00 00 00 aa 8f 40 $(words "$mine" 49 80)"
printf "$(sed 's/\([0-9a-f][0-9a-f]\) */\\x\1/g' <<<"$other")" >"$work/Vornal/TK247/Other.qnst"

{
    echo 'title "TK-247 Mine"'
    echo 'simvar "DECISION HEIGHT" feet 0 200'
    echo "file \"Vornal\\TK247\\TK-247 Mine.qnst\" hex $mine"
    echo 'load'
    echo 'gauge g'
    echo 'connect g'
    echo 'simvar "KOHLSMAN SETTING MB" millibars 0 1013.25'
    echo 'service g pre-update'
    for _ in $(seq "$saves"); do echo 'key 65575'; done
    echo "expect file \"Vornal\\TK247\\TK-247 Mine.qnst\" hex $saved"
} >"$work/saves.stf"

run "$stf_sim_program" --check --module "$module" --workdir "$work" "$work/saves.stf" \
    >"$work/trace.txt" 2>&1 &
saver=$!
sets=0
written=0
refused=0
while kill -0 $saver 2>/dev/null; do
    sets=$((sets + 1))
    if run "$qnst_program" set "$work/Vornal/TK247/Other.qnst" cap10=$sets >/dev/null 2>&1; then
        written=$sets
    else
        refused=$((refused + 1))
    fi
done
wait $saver || { grep FAILED "$work/trace.txt" | cut -c 1-400; fail "TK-247 Mine.qnst took bytes not its own"; }
[ $((sets - refused)) -ge 5 ] || fail "only $((sets - refused)) of $sets qnst runs wrote during the saves"

# The last value a run reported written, and nothing else.
expected="$(words "$other" 1 4) $(printf '%02x %02x' $((written % 256)) $((written / 256))) $(words "$other" 7 80)"
[ "$(od -An -v -tx1 "$work/Vornal/TK247/Other.qnst" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')" = "$expected" ] ||
    fail "Other.qnst took bytes not its own"
left=$(ls -A "$work/Vornal/TK247" | tr '\n' '|')
[ "$left" = "Other.qnst|TK-247 Mine.qnst|" ] || fail "the state folder holds $left"
echo "concurrent saves: $sets qnst runs during the saves ($refused refused), each file holds its own record"
