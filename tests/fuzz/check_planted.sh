#!/usr/bin/env bash
# The fuzz runner must fail on a finding: RUNNER runs the one planted target TARGET of BUILD, and
# must exit non-zero, name the target as a finding and keep the input that found it.
set -uo pipefail
runner=$1
build=$2
target=$3

rm -rf "$build/planted-run/$target"
# The planted input is found within a second; a slow input does not end the run, which goes on
# for the time given.
out=$("$runner" --seconds 15 --build "$build" --work "$build/planted-run/$target" "$target" 2>&1)
rc=$?
echo "$out"
fail() { echo "FAILED: $*"; exit 1; }
[ "$rc" -ne 0 ] || fail "the runner passed a target with a planted finding"
grep -q "^FINDING $target" <<<"$out" || fail "the runner did not name $target as a finding"
ls "$build/planted-run/$target/findings/$target"/* >/dev/null 2>&1 ||
    fail "the runner kept no input of the finding"
echo "the runner failed on the planted finding, as it must"
