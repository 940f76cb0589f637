#!/usr/bin/env bash
# The release's example files, read by the module as the simulator would hand them over: the
# example Controls.ini placed in the module's folder binds joystick 1's button 12, and each
# panel.cfg line names the module's file and its gauge, and its parameter sets the avionics
# options that the comment above the line names (L:F165, ...), each option once. The options are
# the module's own, as OPTIONS_TOOL prints its table (a keyword and the variables it sets, a line
# each). With a fifth argument, the Windows stf-sim.exe runs under that runner (Wine).
#   check_examples.sh STF_SIM MODULE PACKAGING_DIR OPTIONS_TOOL [RUNNER]
set -euo pipefail
stf_sim=$1
module=$2
packaging=$3
options_tool=$4
runner=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
sim() {  # sim ARGS...: stf-sim's exit code in $rc, its output in $work/out.txt
    rc=0
    if [ -n "$runner" ]; then
        "$runner" "$stf_sim" "$@" >"$work/out.raw" 2>&1 || rc=$?
    else
        "$stf_sim" "$@" >"$work/out.raw" 2>&1 || rc=$?
    fi
    tr -d '\r' <"$work/out.raw" >"$work/out.txt"
}

# Controls.ini, byte for byte as the release ships it.
mkdir -p "$work/controls/Vornal/TK247"
cp "$packaging/Controls.ini" "$work/controls/Vornal/TK247/Controls.ini"
sim --check --trace verdicts --module "$module" --workdir "$work/controls" \
    "$here/example_controls.stf"
[ "$rc" = 0 ] && grep -q "^4 expectations: 4 held, 0 failed$" "$work/out.txt" ||
    fail "the example Controls.ini does not bind joystick 1's button 12: $(cat "$work/out.txt")"

# The options each parameter sets, as the module's table of keywords gives them: each variable
# that any option sets, 1 where this one sets it and 0 elsewhere; no parameter sets none.
"$options_tool" >"$work/options.txt" || fail "$options_tool could not print the options"
variables=$(cut -s -d' ' -f2- "$work/options.txt" | tr ' ' '\n' | awk '!seen[$0]++' | xargs)
[ -n "$variables" ] || fail "the module's table gives no option variables: $(cat "$work/options.txt")"
declare -A options=()
while read -r keyword sets; do
    options[$keyword]=$(for v in $variables; do
        if grep -qw -- "$v" <<<"$sets"; then echo "$v=1"; else echo "$v=0"; fi
    done | xargs)
done <"$work/options.txt"
options["(none)"]=$(for v in $variables; do echo "$v=0"; done | xargs)
module_name=$(basename "$module")
module_name=${module_name%.*}
scenario=$work/panel_lines.stf
echo load >"$scenario"
declare -A seen=()
n=0
comment=""
while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
    "") continue ;;
    ";"*) comment=$line && continue ;;
    esac
    [[ $line =~ ^gauge[0-9][0-9]=([^!,]+)!([^,]+),(-?[0-9]+,){3}-?[0-9]+(,(.*))?$ ]] ||
        fail "not a panel.cfg gauge line: '$line'"
    [ "${BASH_REMATCH[1]}" = "$module_name" ] ||
        fail "'$line' names the module '${BASH_REMATCH[1]}', not $module_name"
    [ "${BASH_REMATCH[2]}" = STF ] || fail "'$line' names the gauge '${BASH_REMATCH[2]}', not STF"
    parameter=${BASH_REMATCH[5]}
    key=${parameter:-(none)}
    [ -n "${options[$key]:-}" ] || fail "'$line': the parameter '$parameter' is no avionics option"
    [ -z "${seen[$key]:-}" ] || fail "'$line': the parameter '$parameter' has a line already"
    seen[$key]=1
    named=$({ grep -o 'L:[A-Z0-9]*' <<<"$comment" || true; } | sed 's/^L://' | sort | xargs)
    set=$(tr ' ' '\n' <<<"${options[$key]}" | sed -n 's/=1$//p' | sort | xargs)
    [ "$named" = "$set" ] ||
        fail "'$line': its comment names '${named:-no option}', the module sets '${set:-none}'"
    n=$((n + 1))
    {
        if [ -n "$parameter" ]; then echo "gauge g$n \"$parameter\""; else echo "gauge g$n"; fi
        echo "connect g$n"
        printf 'lvar %s 0\n' $variables
        echo "service g$n post-install"
        for option in ${options[$key]}; do echo "expect lvar ${option%=*} ${option#*=}"; done
        echo "disconnect g$n"
    } >>"$scenario"
done <"$packaging/panel_cfg_lines.txt"
[ "${#seen[@]}" = "${#options[@]}" ] ||
    fail "panel_cfg_lines.txt has lines for ${!seen[*]}, not for each of ${!options[*]}"
sim --check --trace verdicts --module "$module" "$scenario"
expectations=$(($(wc -w <<<"$variables") * n))
summary="$expectations expectations: $expectations held, 0 failed"
[ "$rc" = 0 ] && grep -qx "$summary" "$work/out.txt" ||
    fail "the panel.cfg lines don't set the options they name: $(cat "$work/out.txt")"
echo "the example Controls.ini and the $n panel.cfg lines hold"
