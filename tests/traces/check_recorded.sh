#!/usr/bin/env bash
# Plays one scenario natively and compares what it prints, past the header that names the module
# file, with the trace recorded for it: every call the module made, with its arguments, result
# and note as the stand-in words them. A change that is meant is recorded again with --record.
# Usage: check_recorded.sh SCENARIO STF-SIM MODULE RECORDED [--record]
set -uo pipefail
scenario=$1 stf_sim=$2 module=$3 recorded=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$stf_sim" --module "$module" "$scenario" 2>&1 | sed '1,/^$/d' >"$work/trace.txt"
if [ ! -s "$work/trace.txt" ]; then
    echo "FAILED: no trace for $scenario"
    exit 1
fi
if [ "${5:-}" = --record ]; then
    cp "$work/trace.txt" "$recorded"
    echo "recorded $(wc -l <"$recorded") lines in $recorded"
    exit 0
fi
if ! cmp -s "$recorded" "$work/trace.txt"; then
    diff -u "$recorded" "$work/trace.txt" | head -80
    echo "FAILED: $scenario prints otherwise than recorded in $recorded (above: - recorded, + now);" \
        "if the change is meant: $0 $* --record"
    exit 1
fi
echo "$(wc -l <"$recorded") lines as recorded"
