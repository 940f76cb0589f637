#!/usr/bin/env bash
# stf-sim's memory stays flat however long the flight: a run ten times longer than another may
# not take more than a few megabytes more at its peak. Each call is printed and dropped; a runner
# that kept them would grow by hundreds of megabytes here.
set -euo pipefail
stf_sim=$1
module=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB before it is reused;
# a small one lets the peak show what the run really holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=1

peak_kb() {
    local updates=$1
    cat >"$work/long.stf" <<SCENARIO
title "TK-247 Long"
load
gauge g
connect g
service g pre-update $updates
# Two snapshot reads and the main bus each, and four more at each periodic check (pre-update 71,
# 141, ...).
expect calls aircraft_varget $((3 * updates + 4 * ((updates - 1) / 70)))
SCENARIO
    /usr/bin/time -f '%M' -o "$work/peak.txt" \
        "$stf_sim" --check --module "$module" "$work/long.stf" >/dev/null ||
        fail "the run of $updates pre-updates failed"
    cat "$work/peak.txt"
}

# A runner that kept every call would hold some 80 MB more after the longer run: five times the
# bound below.
short=$(peak_kb 50000)
long=$(peak_kb 500000)
echo "peak: $short kB for 50000 pre-updates, $long kB for 500000"
[ $((long - short)) -lt 16384 ] || fail "the longer run took $((long - short)) kB more"
echo "stf-sim memory: flat"
