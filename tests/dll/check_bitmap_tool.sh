#!/usr/bin/env bash
# The bitmap generator of the Windows build, run on the build machine, says what went wrong: no
# output named (its usage, exit 2), an output it can't make (the path and the reason, exit 1).
#   check_bitmap_tool.sh TOOL
set -euo pipefail
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-bitmap-tool-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
status=0
"$tool" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "with no output named it exited with $status, not 2"
grep -qx 'usage: make_panel_bitmap OUTPUT.bmp' "$work/err" || fail "no usage: $(cat "$work/err")"
status=0
"$tool" "$work/missing/panel.bmp" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "with an output in a missing folder it exited with $status, not 1"
grep -qx "$work/missing/panel.bmp: No such file or directory" "$work/err" ||
    fail "the failure doesn't name the output and why: $(cat "$work/err")"
"$tool" "$work/panel.bmp" || fail "it can't write $work/panel.bmp"
[ "$(stat -c %s "$work/panel.bmp")" -eq $((14 + 40 + 1024 + 440 * 440)) ] ||
    fail "the bitmap is $(stat -c %s "$work/panel.bmp") bytes, not a file header, an info header, the palette and 440 rows of 440"
echo "the bitmap generator names what it can't do, and writes the bitmap"
