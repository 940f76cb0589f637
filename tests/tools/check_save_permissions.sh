#!/usr/bin/env bash
# The save and `qnst set` over state files that a plain create-or-truncate write would have kept or
# could not have opened, run as an unprivileged user (permission bits don't stop root): such a
# file is left exactly as it was; a file that is written keeps its permission bits and owner; a
# symbolic link keeps pointing at the file, which is the one that changes.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
# shellcheck source=unprivileged_user.sh
. "$(dirname "$0")/unprivileged_user.sh"

nobody=65534
as_nobody() { setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"; }
skip_unless_root_runs_as as_nobody "user $nobody" "$qnst_program" "$stf_sim_program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Vornal/TK247" "$work/data"
chown -R $nobody:$nobody "$work"
chmod 755 "$work"
folder="$work/Vornal/TK247"
file="$folder/TK-247 Perm.qnst"
fail() { echo "FAILED: $*"; exit 1; }

pattern=$(for i in $(seq 16 95); do printf '%02x' "$i"; done)
# The pattern after a save: the decision height (200) and the altimeter setting (1013.25) renewed.
saved=${pattern:0:64}00000000000069400000000000aa8f40${pattern:96}
# The pattern after `qnst set ... cap10=7`.
capped=${pattern:0:8}0700${pattern:12}

# put PATH MODE: the pattern in a file of the unprivileged user.
put() {
    rm -rf "$1"
    printf "$(sed 's/../\\x&/g' <<<"$pattern")" >"$1"
    chown $nobody:$nobody "$1"
    chmod "$2" "$1"
}
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
save() { as_nobody "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" >/dev/null; }
qnst_set() { as_nobody "$qnst_program" set "$@" 2>/dev/null; }
only() { [ "$(ls -A "$folder")" = "$1" ] || fail "$2: the state folder holds $(ls -A "$folder" | tr '\n' ' ')"; }

# A file that can't be read: nothing of it is known, so nothing is written.
put "$file" 200
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$pattern" ] || fail "an unreadable file was replaced"
[ "$(stat -c %a "$file")" = 200 ] || fail "an unreadable file changed its mode"
only "TK-247 Perm.qnst" "unreadable"

# A read-only file: a plain write could not have opened it, so neither the save nor qnst writes.
put "$file" 444
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$pattern" ] || fail "the save replaced a read-only file"
qnst_set "$file" cap10=7 && fail "qnst set reported a write to a read-only file"
[ "$(hex "$file")" = "$pattern" ] || fail "qnst set replaced a read-only file"
[ "$(stat -c %a "$file")" = 444 ] || fail "a read-only file changed its mode"
only "TK-247 Perm.qnst" "read-only"

# A file that may be written but not read: the save can't know what it holds and writes nothing;
# `qnst new --force` needs no old bytes and writes it, as a plain write would.
put "$file" 200
as_nobody "$qnst_program" new --force "$file" 2>/dev/null || fail "qnst new --force failed on a write-only file"
[ "$(od -An -v -tx1 "$file" | tr -d ' \n' | cut -c 129-132)" = 0100 ] ||
    fail "qnst new --force did not write a write-only file"
[ "$(stat -c %a "$file")" = 200 ] || fail "qnst new --force changed mode 200 to $(stat -c %a "$file")"

# Written files keep their permission bits.
put "$file" 640
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$saved" ] || fail "the save did not write a writable file"
[ "$(stat -c %a "$file")" = 640 ] || fail "the save changed mode 640 to $(stat -c %a "$file")"
put "$file" 600
qnst_set "$file" cap10=7 || fail "qnst set failed on a writable file"
[ "$(hex "$file")" = "$capped" ] || fail "qnst set did not write"
[ "$(stat -c %a "$file")" = 600 ] || fail "qnst set changed mode 600 to $(stat -c %a "$file")"

# ...and their owner, when the writer may give it (root editing the user's file).
put "$file" 640
"$qnst_program" set "$file" cap10=7 || fail "qnst set as root failed"
[ "$(stat -c %u:%g:%a "$file")" = "$nobody:$nobody:640" ] ||
    fail "qnst set as root left $(stat -c %u:%g:%a "$file")"

# A symbolic link: the file it names changes, the link stays.
put "$work/data/perm.qnst" 644
rm -f "$file"
as_nobody ln -s ../../data/perm.qnst "$file"
save || fail "stf-sim failed"
[ -L "$file" ] || fail "the save replaced the link with a file"
[ "$(hex "$work/data/perm.qnst")" = "$saved" ] || fail "the save did not write the linked file"
put "$work/data/perm.qnst" 644
qnst_set "$file" cap10=7 || fail "qnst set failed through a link"
[ -L "$file" ] || fail "qnst set replaced the link with a file"
[ "$(hex "$work/data/perm.qnst")" = "$capped" ] || fail "qnst set did not write the linked file"
only "TK-247 Perm.qnst" "link"
[ "$(ls -A "$work/data")" = perm.qnst ] || fail "a stray file beside the linked file"

# Files a plain write would have written although no temporary file can replace them: the
# pilot's own file in a folder that takes no new file, and someone else's writable file in a
# sticky folder (which lets nobody replace another's file). They are written in place, keeping
# their inode, owner and bits; a longer file is cut to the record; nothing else appears.
chmod 555 "$folder"
put "$file" 640
inode=$(stat -c %i "$file")
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$saved" ] || fail "the save did not write a file in a folder that takes no new file"
[ "$(stat -c %i:%u:%a "$file")" = "$inode:$nobody:640" ] ||
    fail "the save in a closed folder left $(stat -c %i:%u:%a "$file")"
put "$file" 640
printf 'tail' >>"$file"
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$saved" ] || fail "the save in a closed folder left a longer file $(hex "$file")"
put "$file" 600
as_nobody "$qnst_program" set "$file" cap10=7 2>"$work/said" ||
    fail "qnst set failed in a folder that takes no new file: $(cat "$work/said")"
[ "$(hex "$file")" = "$capped" ] || fail "qnst set did not write a file in a folder that takes no new file"
grep -qF "in place" "$work/said" || fail "qnst set did not say it wrote in place: $(cat "$work/said")"
only "TK-247 Perm.qnst" "a folder that takes no new file"
put "$file" 444
qnst_set "$file" cap10=7 && fail "qnst set reported a write to a read-only file in a closed folder"
[ "$(hex "$file")" = "$pattern" ] || fail "a read-only file in a closed folder changed"
chmod 755 "$folder"

chown root:root "$folder"
chmod 1777 "$folder"
put "$file" 666
chown root:root "$file"
save || fail "stf-sim failed"
[ "$(hex "$file")" = "$saved" ] || fail "the save did not write someone else's writable file in a sticky folder"
[ "$(stat -c %u:%a "$file")" = "0:666" ] || fail "the save in a sticky folder left $(stat -c %u:%a "$file")"
put "$file" 666
chown root:root "$file"
qnst_set "$file" cap10=7 || fail "qnst set failed on someone else's writable file in a sticky folder"
[ "$(hex "$file")" = "$capped" ] || fail "qnst set did not write someone else's file in a sticky folder"
only "TK-247 Perm.qnst" "a sticky folder"
chown $nobody:$nobody "$folder"
chmod 755 "$folder"

# A folder where the state file should be (it opens, but reading it fails), and a link to one.
rm -f "$file"
as_nobody mkdir "$file"
save || fail "stf-sim failed"
[ -d "$file" ] && [ -z "$(ls -A "$file")" ] || fail "a folder at the state file's path changed"
only "TK-247 Perm.qnst" "folder"
rmdir "$file"
as_nobody ln -s ../../data "$file"
save || fail "stf-sim failed"
[ -L "$file" ] || fail "the save replaced a link to a folder"
[ "$(ls -A "$work/data")" = perm.qnst ] || fail "the save wrote into a linked folder"
only "TK-247 Perm.qnst" "link to a folder"
echo "save permissions: all checks held"
