#!/usr/bin/env bash
# docs/cockpit-variables.md's table against the module itself: the variables' names in the order
# the module registers them (stf-sim's trace of a gauge's connect), the field each is restored
# from (a state file whose fields all hold different values: each variable must receive its
# field's value, and a variable without a field none of them), and each field's offset and type
# as qnst shows them.
#   check_cockpit_variables.sh STF_SIM QNST MODULE TABLE.md
set -euo pipefail
stf_sim=${1:?usage: check_cockpit_variables.sh STF_SIM QNST MODULE TABLE.md}
qnst=${2:?usage: check_cockpit_variables.sh STF_SIM QNST MODULE TABLE.md}
module=${3:?usage: check_cockpit_variables.sh STF_SIM QNST MODULE TABLE.md}
table=${4:?usage: check_cockpit_variables.sh STF_SIM QNST MODULE TABLE.md}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The table's rows: "| 2 | `onoff` | ... | `onOff`, 0, int16 | 1 |" as "onoff onOff 0 int16",
# and "none" for a variable restored from no field.
sed -n 's/^| *[0-9][0-9]* | `\([^`]*\)` |.*| `\([A-Za-z0-9]*\)`, \([0-9]*\), \([a-z0-9]*\) |[^|]*|$/\1 \2 \3 \4/p
        s/^| *[0-9][0-9]* | `\([^`]*\)` |.*| none |[^|]*|$/\1 none/p' "$table" >"$work/rows"
rows=$(grep -c '^| *[0-9][0-9]* |' "$table" || true)
[ "$(wc -l <"$work/rows")" = "$rows" ] ||
    fail "$table: of its $rows numbered rows, only these read as VARIABLE | ... | FIELD, OFFSET, TYPE (or none) | ...: $(cat "$work/rows")"

# A state file whose every 16-bit field holds a value of its own (101, 102, ...) and whose
# sunshade holds 0.625; the fields that carry no variable stay as a first save writes them.
fields=$(awk '$2 != "none" { print $2 }' "$work/rows")
assignments="" value=100
declare -A expected=()
for field in $fields; do
    if [ "$(awk -v f="$field" '$2 == f { print $4 }' "$work/rows")" = double ]; then
        expected[$field]=0.625
    else
        value=$((value + 1))
        expected[$field]=$value
    fi
    assignments+=" $field=${expected[$field]}"
done
cat >"$work/restore.stf" <<EOF
title "TK-247 Table"
file "Vornal\\TK247\\TK-247 Table.qnst" state$assignments
load
gauge g
connect g
EOF
"$stf_sim" --module "$module" --workdir "$work" "$work/restore.stf" >"$work/trace" 2>&1 ||
    fail "stf-sim could not play the restore: $(cat "$work/trace")"

# The names in the order registered, against the table's.
sed -n 's/^ *register_named_variable("\([^"]*\)").*/\1/p' "$work/trace" >"$work/registered"
awk '{ print $1 }' "$work/rows" >"$work/documented"
diff "$work/documented" "$work/registered" >"$work/names.diff" ||
    fail "the table's variables (<) are not the ones the module registers, in its order (>):
$(cat "$work/names.diff")"

# What each variable received at the restore: "set_named_variable_value(2, 101)  [onoff]".
sed -n 's/^ *set_named_variable_value([0-9]*, \([^)]*\))  \[\([^]]*\)\]$/\2 \1/p' \
    "$work/trace" >"$work/restored"
while read -r name field _; do
    got=$(awk -v n="$name" '$1 == n { print $2 }' "$work/restored")
    if [ "$field" = none ]; then
        [ -z "$got" ] || fail "$name is restored from no field in the table, but the module set it to $got"
    else
        [ "$got" = "${expected[$field]}" ] ||
            fail "$name is restored from $field in the table, which held ${expected[$field]}; the module set it to '${got:-nothing}'"
    fi
done <"$work/rows"

# Each field's offset and type as qnst shows the record.
"$qnst" show "$work/Vornal/TK247/TK-247 Table.qnst" >"$work/shown" ||
    fail "qnst show: $(cat "$work/shown")"
while read -r name field offset type; do
    [ "$field" = none ] && continue
    shown=$(awk -v f="$field" '$1 == f { print $3 " " $2 }' "$work/shown")
    [ "$shown" = "$offset $type" ] ||
        fail "$name: the table gives $field at offset $offset as $type; qnst shows '${shown:-no such field}'"
done <"$work/rows"
echo "the table's $rows variables are the module's, in its order, each restored from its field"
