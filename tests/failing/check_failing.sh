#!/usr/bin/env bash
# Plays a scenario that must not pass under --check: stf-sim must exit with the code the scenario
# names (`# must exit: N`, 1 by default: an expectation failed) and print every `# must print:`
# text, and none of the `# must not print:` ones.
# Usage: check_failing.sh SCENARIO STF-SIM-COMMAND...
set -uo pipefail
scenario=$1
shift
want_exit=$(sed -n 's/^# must exit: //p' "$scenario")
want_exit=${want_exit:-1}
output=$("$@" --check "$scenario" 2>&1 | tr -d '\r')
got_exit=${PIPESTATUS[0]}
failed=0
if [ "$got_exit" != "$want_exit" ]; then
    echo "FAILED: exit code $got_exit, not $want_exit"
    failed=1
fi
while IFS= read -r text; do
    if ! grep -qF -- "$text" <<<"$output"; then
        echo "FAILED: it did not print: $text"
        failed=1
    fi
done < <(sed -n 's/^# must print: //p' "$scenario")
while IFS= read -r text; do
    if grep -qF -- "$text" <<<"$output"; then
        echo "FAILED: it printed: $text"
        failed=1
    fi
done < <(sed -n 's/^# must not print: //p' "$scenario")
if [ "$failed" != 0 ]; then
    echo "--- output of $*:"
    echo "$output"
fi
exit "$failed"
