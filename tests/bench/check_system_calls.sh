#!/usr/bin/env bash
# The system calls of each measured event, counted by the kernel's own tracer between the markers
# that qn_bench_counts writes: whatever library function a call comes through (a file function,
# a direct system call, one made inside the C library), the tracer sees it, and nothing of the
# run outside the event is counted. The hot paths make none; a restore opens, reads and closes
# its file once; a save makes the calls of its turn and of the one-step replace and no more,
# whatever else the folder holds.
#   check_system_calls.sh QN_BENCH_COUNTS MODULE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp "${TMPDIR:-/tmp}/qn-syscalls-XXXXXX")
trap 'rm -f "$log"' EXIT
if ! strace -f -qq -s 128 -o "$log" "$1" "$2" >/dev/null 2>&1; then
    echo "SKIPPED: strace can't trace here"
    exit 77
fi
counts=$(awk -f "$here/syscalls.awk" "$log")
echo "$counts"
status=0
for path in "stick event" "trim step" "pre-update" "pre-update, periodic check" \
    "key event (not 65575)"; do
    if grep -q "^$path|" <<<"$counts"; then
        echo "FAILED $path: makes system calls"
        status=1
    fi
done
restore=$(grep '^restore (gauge connect)|' <<<"$counts" | cut -d'|' -f3)
for call in openat=200 read=200 close=200; do
    if ! grep -qw -- "$call" <<<"$restore"; then
        echo "FAILED restore: expected $call over its 200 events, found: $restore"
        status=1
    fi
done
# Follow the links at the path, take the writers' turn (open or make the lock file, lock its byte,
# see that it is still the file at its name), read the old record (and what the write must know of
# the file: that it is one, its owner and bits), look at each of the 36 temporary slots and at the
# spent lock file's name for a killed save's leftover, create the own temporary file exclusively
# and look at it, write, flush to disk, replace, close, then remove the lock file while it is held
# and let go of it.
slots=$(printf 'newfstatat %.0s' $(seq 37))
save="readlink openat fcntl newfstatat newfstatat openat newfstatat read close ${slots}openat newfstatat pwrite64 fsync rename close unlink close"
for others in 0 100 1000; do
    path="save, $others other files"
    line=$(grep "^$path|" <<<"$counts" || true)
    calls=$(cut -d'|' -f2 <<<"$line")
    first=$(cut -d'|' -f4 <<<"$line")
    if [ "$first" != "$save" ] || [ "$calls" != $((200 * $(wc -w <<<"$save"))) ]; then
        echo "FAILED $path: expected $save in each of its 200 events, found $calls calls, the first event's: $first"
        status=1
    fi
done
exit $status
