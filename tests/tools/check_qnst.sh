#!/usr/bin/env bash
# qnst round trips: `new` writes the fresh record, `set` edits named fields so that the module's
# restore sees them, wrong input changes nothing. With a fifth argument, the Windows programs run
# under that runner (Wine), and their CR-LF output is read as lines.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
runner=${5:-}

run() {
    if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi
}
qnst() { run "$qnst_program" "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Vornal/TK247"
file="$work/Vornal/TK247/TK-247 Qnst.qnst"
fail() { echo "FAILED: $*"; exit 1; }

qnst new "$file"
fresh=$(printf '00%.0s' $(seq 64); printf '0100010000000100'; printf '00%.0s' $(seq 6); printf '0000')
[ "$(od -An -v -tx1 "$file" | tr -d ' \n')" = "$fresh" ] || fail "qnst new did not write the fresh record"
shown=$(qnst show "$file")
grep -Eq '^doors +int16 +64  1$' <<<"$shown" || fail "show: doors"
grep -Eq '^kohlsmanMillibars +double +40  0$' <<<"$shown" || fail "show: kohlsman"
shown=$(qnst show "$file" --json)
[ "$(jq -r .sizeOk <<<"$shown")" = true ] || fail "show --json"
qnst new "$file" 2>/dev/null && fail "qnst new replaced an existing file without --force"

qnst set "$file" onOff=0 cap10=7 kohlsmanMillibars=1013.25 sunshadeLeftPos1=-0.5
shown=$(qnst show "$file")
grep -Eq '^cap10 +int16 +4  7$' <<<"$shown" || fail "set: cap10"

before=$(od -An -v -tx1 "$file")
for wrong in bogus=1 onOff=32768 onOff=-32769 onOff=1.5 kohlsmanMillibars=abc reservedA=01 "cap10"; do
    if qnst set "$file" onOff=5 "$wrong" 2>/dev/null; then
        fail "qnst set accepted $wrong"
    fi
    [ "$(od -An -v -tx1 "$file")" = "$before" ] || fail "a refused set ($wrong) changed the file"
done
[ -z "$(ls -A "$work/Vornal/TK247" | grep -v 'TK-247 Qnst.qnst')" ] || fail "a stray file is left"
# A bytes field takes exactly its width in hex digits, and says so; its bytes land in its own
# place, the fields beside it untouched.
for wrong in reservedA=01 reservedA=zz0000000000 reservedA=0102030405ff00; do
    if qnst set "$file" "$wrong" 2>"$work/err.txt"; then
        fail "qnst set accepted $wrong"
    fi
    grep -q "reservedA takes 6 bytes as 12 hex digits, not '${wrong#reservedA=}'; nothing changed" \
        "$work/err.txt" || fail "qnst set $wrong: $(cat "$work/err.txt")"
done
qnst set "$file" spare1=-1 decisionHeightFeet=0.1 reservedA=0102030405fF
[ "$(od -An -v -tx1 -j 24 -N 16 "$file" | tr -d ' \n')" = ffff0102030405ff9a9999999999b93f ] ||
    fail "reservedA's bytes are not where they belong: $(od -An -v -tx1 -j 24 -N 16 "$file")"
qnst set "$file" spare1=0 decisionHeightFeet=0 reservedA=000000000000

run "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" >"$work/trace.txt" ||
    { cat "$work/trace.txt"; fail "the module's restore did not see qnst's values"; }

head -c 79 "$file" >"$work/short.qnst"
if qnst show "$work/short.qnst" >"$work/short.txt"; then
    fail "show accepted a 79-byte file"
fi
grep -q 'WRONG SIZE' "$work/short.txt" || fail "show did not flag the wrong size"
grep -Eq '^saveToggle +int16 +78  \(past the end of the file\)$' "$work/short.txt" ||
    fail "show did not mark the missing field"
echo "qnst: all checks held"
