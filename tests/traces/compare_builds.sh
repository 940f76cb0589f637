#!/usr/bin/env bash
# Plays one scenario on both builds and compares what they print, past the header that names
# the module file: the same module must ask the same of the simulator and leave the same files.
# Usage: compare_builds.sh SCENARIO NATIVE-STF-SIM NATIVE-MODULE RUN-WINE WINDOWS-STF-SIM DLL
set -uo pipefail
scenario=$1 native=$2 module=$3 run_wine=$4 windows=$5 dll=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
body() { tr -d '\r' | sed '1,/^$/d'; }
"$native" --module "$module" "$scenario" 2>&1 | body >"$work/native.txt"
"$run_wine" "$windows" --module "$dll" "$scenario" 2>&1 | body >"$work/windows.txt"
if ! diff -u "$work/native.txt" "$work/windows.txt"; then
    echo "FAILED: the builds print different traces for $scenario"
    exit 1
fi
if [ ! -s "$work/native.txt" ]; then
    echo "FAILED: no trace for $scenario"
    exit 1
fi
echo "both builds print the same $(wc -l <"$work/native.txt") lines"
