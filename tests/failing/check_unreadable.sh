#!/usr/bin/env bash
# "can't read SCENARIO" tells a missing scenario from a refused one. Root reads any file, so the
# refused one is read by an unprivileged user.
# Usage: check_unreadable.sh STF-SIM MODULE
set -uo pipefail
stf_sim=$1 module=$2
if ! command -v setpriv >/dev/null; then
    echo "SKIPPED: setpriv is needed to read a scenario as an unprivileged user"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$stf_sim" "$module" "$work/"
chmod 755 "$work/$(basename "$stf_sim")" "$work/$(basename "$module")"
printf 'load\n' >"$work/refused.stf"
chmod 000 "$work/refused.stf"
failed=0
expect() {  # MESSAGE COMMAND...
    local message=$1 output code
    shift
    output=$("$@" 2>&1)
    code=$?
    if [ "$code" != 2 ] || ! grep -qF -- "$message" <<<"$output"; then
        echo "FAILED: $* exited with $code and printed: $output (wanted: $message)"
        failed=1
    fi
}
sim="$work/$(basename "$stf_sim")"
# The program finds its libraries in the build folder: a checkout in a folder closed to others
# (as `mktemp -d` makes one) keeps the unprivileged user from starting it at all.
if ! setpriv --reuid=65534 --regid=65534 --clear-groups "$sim" --version >/dev/null 2>&1; then
    echo "SKIPPED: user 65534 can't start $stf_sim from its build folder (a folder closed to others?)"
    exit 77
fi
expect "can't read $work/missing.stf: no such file" "$sim" --module "$work/$(basename "$module")" "$work/missing.stf"
expect "can't read $work/refused.stf: permission denied" \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$sim" --module "$work/$(basename "$module")" "$work/refused.stf"
expect "can't read $work: it is a folder" "$sim" --module "$work/$(basename "$module")" "$work"
[ "$failed" = 0 ] && echo "missing, refused and folder scenarios are told apart"
exit "$failed"
