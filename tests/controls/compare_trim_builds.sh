#!/usr/bin/env bash
# The case table's lines from the native build and from the Windows build under Wine, plain and
# with a 24-bit x87 control word, must be the same, apart from the x87 run's own header line.
set -euo pipefail
native=$1 run_wine=$2 windows=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$native" >"$work/native" || status=1
"$run_wine" "$windows" | tr -d '\r' >"$work/wine" || status=1
"$run_wine" "$windows" --x87 24 | tr -d '\r' | sed '1{/^x87 precision: /d}' >"$work/x87" || status=1
for run in wine x87; do
    if ! diff -u "$work/native" "$work/$run"; then
        echo "FAILED: the $run run differs from the native one"
        status=1
    fi
done
if [ "$(wc -l <"$work/native")" -lt 2 ]; then
    echo "FAILED: the native run printed no cases"
    status=1
fi
[ "$status" -eq 0 ] && echo "the same $(wc -l <"$work/native") lines on both builds"
exit "$status"
