#!/usr/bin/env bash
# What is no regular file at the state file's path, on either build: a FIFO that nobody writes,
# one that a writer holds open, a device that never ends, a link to one, a folder. The restore and
# the save must refuse it at once and leave it (and what a link leads to) as it is; a run that
# waits is cut short and fails. Under Wine the DLL meets the Unix FIFO through Wine's mapping,
# which opens it without waiting but would wait in its read. The device is the test's own node,
# made in its folder with the zero device's numbers (1, 5), never one of the machine's: where
# mknod is refused (an unprivileged run) or the folder's file system won't open devices (nodev),
# those two cases are skipped and say so.
#   check_state_not_regular.sh STF-SIM MODULE SCENARIO [RUNNER]
set -uo pipefail
stf_sim=$1 module=$2 scenario=$3
run=()
[ $# -lt 4 ] || run=("$4")
limit=60  # seconds; a run takes well under a few

work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
state="$work/Vornal/TK247/TK-247 Odd.qnst"
device="$work/zero-device"  # outside the state folder, for the link to lead to
failed=0
skipped=()

release_holder() {
    if [ -n "$holder" ]; then
        kill "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
        holder=
    fi
}

# The test's own character device at PATH; when there can be none here, no_device says why.
no_device=
make_device() {  # PATH
    local why
    if ! why=$(mknod "$1" c 1 5 2>&1); then
        no_device="mknod is refused here: ${why#mknod: }"
        return 1
    fi
    if ! why=$(head -c 1 "$1" 2>&1 >/dev/null); then
        rm -f "$1"
        no_device="a device made here can't be opened (a nodev mount?): $why"
        return 1
    fi
}

make_thing() {  # KIND
    mkdir -p "$work/Vornal/TK247"
    case $1 in
        fifo) mkfifo "$state" ;;
        held-fifo)
            mkfifo "$state"
            # Opened for reading and writing, which doesn't wait: a writer that never writes.
            (exec 3<>"$state" && exec sleep $((limit + 30))) &
            holder=$!
            ;;
        device) make_device "$state" ;;
        device-link) make_device "$device" && ln -s "$device" "$state" ;;
        folder) mkdir "$state" ;;
    esac
}

for kind in fifo held-fifo device device-link folder; do
    rm -rf "$work/Vornal" "$device"
    if ! make_thing "$kind"; then
        echo "SKIPPED: $kind: the test's own device: $no_device"
        skipped+=("$kind")
        continue
    fi
    before=$(stat -c %F "$state")
    reached=$(stat -L -c %F "$state")
    output=$(timeout -k 5 "$limit" ${run[@]+"${run[@]}"} "$stf_sim" --check --trace verdicts \
        --module "$module" --workdir "$work" "$scenario" 2>&1)
    code=$?
    release_holder
    if [ "$code" = 124 ] || [ "$code" = 137 ]; then
        echo "FAILED: $kind: the run still waited after $limit s"
        failed=1
        continue
    fi
    if [ "$code" != 0 ]; then
        echo "FAILED: $kind: stf-sim exited with $code: $output"
        failed=1
    fi
    if [ "$(stat -c %F "$state")" != "$before" ] || [ "$(stat -L -c %F "$state")" != "$reached" ] ||
        [ "$(ls -A "$work/Vornal/TK247")" != "TK-247 Odd.qnst" ]; then
        echo "FAILED: $kind: the save changed the folder or what its link leads to:" \
            "$(ls -lA "$work/Vornal/TK247"; stat -L -c '%n: %F' "$state")"
        failed=1
    fi
done
if [ "$failed" = 0 ]; then
    summary="a FIFO, a FIFO held open, a device, a link to it, a folder: refused at once"
    [ ${#skipped[@]} = 0 ] || summary+=" (skipped: ${skipped[*]})"
    echo "$summary"
fi
exit "$failed"
