#!/usr/bin/env bash
# A state file shared through its group: owned by one user, mode 0664, group 1234, in a folder
# that group may write. A member of the group who is not the owner saves it as a plain write
# would: owner, group and bits stay (a temporary file of the member's own can't be given away, so
# the record is written in place, and qnst says so), and the owner's next save still succeeds.
# The owner, a member of the file's group by a group other than the primary one, has the group
# kept by the replace itself.
set -euo pipefail
qnst_program=$1
stf_sim_program=$2
module=$3
scenario=$4
# shellcheck source=unprivileged_user.sh
. "$(dirname "$0")/unprivileged_user.sh"

owner=65534
member=65533
group=1234
as_member() { setpriv --reuid=$member --regid=$member --groups=$group "$@"; }
as_owner() { setpriv --reuid=$owner --regid=$owner --clear-groups "$@"; }
as_owner_in_group() { setpriv --reuid=$owner --regid=$owner --groups=$group "$@"; }
skip_unless_root_runs_as as_member "user $member" "$qnst_program" "$stf_sim_program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
folder="$work/Vornal/TK247"
mkdir -p "$folder"
chown $owner:$group "$work/Vornal" "$folder"
chmod 755 "$work/Vornal"
chmod 775 "$folder"
file="$folder/TK-247 Perm.qnst"
fail() { echo "FAILED: $*"; exit 1; }

pattern=$(for i in $(seq 16 95); do printf '%02x' "$i"; done)
# A save renews the decision height (200) and the altimeter setting (1013.25); `qnst set ...
# cap10=7` sets its one field.
saved_over() { echo "${1:0:64}00000000000069400000000000aa8f40${1:96}"; }
capped=${pattern:0:8}0700${pattern:12}

put() {
    rm -f "$file"
    printf "$(sed 's/../\\x&/g' <<<"$pattern")" >"$file"
    chown $owner:$group "$file"
    chmod 664 "$file"
}
hex() { od -An -v -tx1 "$file" | tr -d ' \n'; }
save() { "$@" "$stf_sim_program" --check --module "$module" --workdir "$work" "$scenario" >/dev/null; }
kept() {
    [ "$(stat -c %u:%g:%a "$file")" = "$owner:$group:664" ] || fail "$1 left $(stat -c %u:%g:%a "$file")"
    [ "$(ls -A "$folder")" = "TK-247 Perm.qnst" ] ||
        fail "$1: the state folder holds $(ls -A "$folder" | tr '\n' ' ')"
}

# The member's qnst set: the file keeps its owner and group, is written in place, and says why.
put
as_member "$qnst_program" set "$file" cap10=7 2>"$work/said" ||
    fail "qnst set as a member of the file's group failed: $(cat "$work/said")"
[ "$(hex)" = "$capped" ] || fail "qnst set as a member of the file's group did not write"
kept "qnst set as a member of the file's group"
grep -qF "written in place, not replaced in one step: a temporary file beside it can't be given its owner and group" \
    "$work/said" || fail "qnst set did not say why it wrote in place: $(cat "$work/said")"

# The owner saves next, and is not shut out of the file.
save as_owner || fail "stf-sim as the owner failed"
[ "$(hex)" = "$(saved_over "$capped")" ] || fail "the owner's save after a member's did not write"
kept "the owner's save after a member's"

# The member's save through the module keeps them too.
put
save as_member || fail "stf-sim as a member of the file's group failed"
[ "$(hex)" = "$(saved_over "$pattern")" ] || fail "the save as a member of the file's group did not write"
kept "the save as a member of the file's group"

# The owner in the file's group by a group other than its primary one: replaced in one step, the
# group given back to the new file.
put
inode=$(stat -c %i "$file")
as_owner_in_group "$qnst_program" set "$file" cap10=7 2>"$work/said" ||
    fail "qnst set as the owner in the file's group failed: $(cat "$work/said")"
[ "$(hex)" = "$capped" ] || fail "qnst set as the owner in the file's group did not write"
kept "qnst set as the owner in the file's group"
[ "$(stat -c %i "$file")" != "$inode" ] || fail "qnst set as the owner in the file's group wrote in place"
[ ! -s "$work/said" ] || fail "qnst set as the owner in the file's group said: $(cat "$work/said")"
echo "save by a member of the file's group: all checks held"
