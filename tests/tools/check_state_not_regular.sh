#!/usr/bin/env bash
# What is no regular file at the state file's path, on either build: a FIFO that nobody writes,
# one that a writer holds open, a link to a device that never ends (/dev/zero), a folder. The
# restore and the save must refuse it at once and leave it as it is; a run that waits is cut
# short and fails. Under Wine the DLL meets the Unix FIFO through Wine's mapping, which opens it
# without waiting but would wait in its read.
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
failed=0

release_holder() {
    if [ -n "$holder" ]; then
        kill "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
        holder=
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
        device-link) ln -s /dev/zero "$state" ;;
        folder) mkdir "$state" ;;
    esac
}

for kind in fifo held-fifo device-link folder; do
    rm -rf "$work/Vornal"
    make_thing "$kind"
    before=$(stat -c %F "$state")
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
    if [ "$(stat -c %F "$state")" != "$before" ] ||
        [ "$(ls -A "$work/Vornal/TK247")" != "TK-247 Odd.qnst" ]; then
        echo "FAILED: $kind: the save changed the folder: $(ls -lA "$work/Vornal/TK247")"
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "a FIFO, a FIFO held open, a link to /dev/zero, a folder: refused at once"
exit "$failed"
