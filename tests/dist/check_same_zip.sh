#!/usr/bin/env bash
# The release zip's bytes depend on the files' names and contents alone: two folders holding the
# same files, made in another order, at other times, with other permission bits and under other
# paths, zip to the same bytes, and same_zip.sh says so; a byte changed in one file, or another
# release time, gives a zip that same_zip.sh refuses, naming the entry that differs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
make_zip=$(cd "$here/../../scripts" && pwd)/make_zip.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
epoch=1798098492

# The same files twice: the second made in the reverse order, an hour later, under a longer
# path, with group and other bits that the zip must not carry, and with another umask.
a=$work/a/QN
b=$work/b/one/level/deeper/QN
mkdir -p "$a/tools" "$b"
printf 'module\n' >"$a/QN.dll"
printf 'notes\n' >"$a/README.md"
printf 'tool\n' >"$a/tools/run.exe"
chmod 700 "$a/QN.dll" "$a/tools/run.exe"
chmod 600 "$a/README.md"
touch -d '2001-02-03 04:05:06' "$a/QN.dll" "$a/README.md" "$a/tools/run.exe" "$a/tools"
(
    umask 002
    mkdir "$b/tools"
    printf 'tool\n' >"$b/tools/run.exe"
    printf 'notes\n' >"$b/README.md"
    printf 'module\n' >"$b/QN.dll"
    chmod 775 "$b/QN.dll" "$b/tools/run.exe"
    chmod 664 "$b/README.md"
)
python3 "$make_zip" "$a" QN-1 "$epoch" "$work/a.zip"
python3 "$make_zip" "$b" QN-1 "$epoch" "$work/b.zip"
"$here/same_zip.sh" "$work/a.zip" "$work/b.zip" >"$work/same.txt" ||
    fail "two zips of the same files differ: $(cat "$work/same.txt")"
unzip -Z "$work/a.zip" >"$work/listing.txt"
grep -q '^-rwxr-xr-x .* QN-1/QN.dll$' "$work/listing.txt" &&
    grep -q '^-rw-r--r-- .* QN-1/README.md$' "$work/listing.txt" &&
    grep -q '^drwxr-xr-x .* QN-1/tools/$' "$work/listing.txt" ||
    fail "the zip's permission bits: $(cat "$work/listing.txt")"
order="QN-1/ QN-1/QN.dll QN-1/README.md QN-1/tools/ QN-1/tools/run.exe "
[ "$(unzip -Z1 "$work/a.zip" | tr '\n' ' ')" = "$order" ] ||
    fail "the zip's order: $(unzip -Z1 "$work/a.zip")"

# One byte changed, and another release time: each refused, naming what differs.
printf 'modulE\n' >"$b/QN.dll"
python3 "$make_zip" "$b" QN-1 "$epoch" "$work/changed.zip"
python3 "$make_zip" "$a" QN-1 $((epoch + 2)) "$work/later.zip"
rc=0
"$here/same_zip.sh" "$work/a.zip" "$work/changed.zip" >"$work/changed.txt" || rc=$?
[ "$rc" = 1 ] && grep -q "^  B: QN-1/QN.dll .* crc " "$work/changed.txt" &&
    ! grep -q "README" "$work/changed.txt" ||
    fail "a changed byte: exit $rc, $(cat "$work/changed.txt")"
rc=0
"$here/same_zip.sh" "$work/a.zip" "$work/later.zip" >"$work/later.txt" || rc=$?
[ "$rc" = 1 ] && grep -q "^  B: QN-1/README.md  2026-12-24 07:48:14 " "$work/later.txt" ||
    fail "another time: exit $rc, $(cat "$work/later.txt")"
rc=0
"$here/same_zip.sh" "$work/a.zip" "$work/none.zip" >"$work/none.txt" || rc=$?
[ "$rc" = 1 ] || fail "a missing zip: exit $rc, $(cat "$work/none.txt")"
echo "the zip holds names and contents alone; differing zips are refused, naming the entry"
