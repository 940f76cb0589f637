#!/usr/bin/env bash
# check_pictures.sh can fail: a copy of the pictures with one made stale, one missing or one
# left over is refused, naming the picture, and the untouched copy passes.
# Usage: check_stale_detected.sh PICTURES-DIR STF-PICTURES MODULE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pictures=$1 drawer=$2 module=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() {  # expect pass|fail WHAT TEXT: the check on $work/copy passes, or fails saying TEXT
    local want=$1 what=$2 text=${3:-} out rc
    out=$("$here/check_pictures.sh" "$work/copy" "$drawer" "$module" 2>&1)
    rc=$?
    if [ "$want" = pass ] && [ "$rc" -ne 0 ]; then
        echo "FAILED: $what: the check refused it"
        echo "$out"
        failed=1
    elif [ "$want" = fail ] && { [ "$rc" -eq 0 ] || ! grep -qF -- "$text" <<<"$out"; }; then
        echo "FAILED: $what: the check did not say '$text' (exit $rc)"
        echo "$out"
        failed=1
    else
        echo "ok: $what"
    fi
}
fresh_copy() { rm -rf "$work/copy" && cp -r "$pictures" "$work/copy"; }

fresh_copy
expect pass "the pictures as they are"
# A picture drawn before the law changed: one point of a curve elsewhere.
fresh_copy
sed -i '0,/points="[0-9]/s/points="\([0-9]\)/points="9\1/' "$work/copy/trim_transfer.svg"
expect fail "a stale transfer picture" "trim_transfer.svg is stale"
fresh_copy
printf ' ' >>"$work/copy/trim_release.svg"
expect fail "one byte more" "trim_release.svg is stale"
fresh_copy
rm "$work/copy/first_flight_systems.svg"
expect fail "a missing picture" "first_flight_systems.svg is missing"
fresh_copy
cp "$work/copy/trim_release.svg" "$work/copy/old_name.svg"
expect fail "a picture left over" "old_name.svg is drawn by nothing"
exit "$failed"
