#!/usr/bin/env bash
# The SimConnect calls the module imports are listed once, in src/platform/simconnect.def, with
# their stdcall decoration; every other place that names them must name the same calls, so that a
# call added to the module and left out of any of them fails here:
#   src/platform/simconnect.h                  declares each (the module's code calls them)
#   host/simconnect/SimConnect.def             the stand-in exports each, undecorated, from the
#                                              same decorated name
#   tools/stf-sim/scenario_calls.cpp           the runner knows each as a call a scenario can name
#   tests/dll/test_dll_image.cpp               the DLL image check expects each as an import
#   check_simconnect_lists.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check_simconnect_lists.sh SOURCE_ROOT}
module_def=$root/src/platform/simconnect.def
failed=0
fail() { echo "FAILED: $*"; failed=1; }

mapfile -t decorated < <(awk '$1 ~ /^SimConnect_[A-Za-z]+@[0-9]+$/ { print $1 }' "$module_def")
[ "${#decorated[@]}" -gt 0 ] || { echo "FAILED: $module_def lists no SimConnect call"; exit 1; }
names=()
for call in "${decorated[@]}"; do names+=("${call%@*}"); done

# Every SimConnect_ name a file mentions, one a line, sorted.
mentioned() { grep -o 'SimConnect_[A-Za-z]*' "$1" | LC_ALL=C sort -u; }
listed=$(printf '%s\n' "${names[@]}" | LC_ALL=C sort -u)

# same FILE WHAT: FILE names exactly the module's calls.
same() {
    local missing extra
    missing=$(LC_ALL=C comm -23 <(echo "$listed") <(mentioned "$1") | tr '\n' ' ')
    extra=$(LC_ALL=C comm -13 <(echo "$listed") <(mentioned "$1") | tr '\n' ' ')
    [ -z "$missing" ] || fail "${1#"$root"/} ($2) lacks: $missing"
    [ -z "$extra" ] || fail "${1#"$root"/} ($2) names calls the module doesn't import: $extra"
}
same "$root/src/platform/simconnect.h" "the module's declarations"
same "$root/host/simconnect/SimConnect.def" "the stand-in's exports"
same "$root/tools/stf-sim/scenario_calls.cpp" "the runner's names of calls"
same "$root/tests/dll/test_dll_image.cpp" "the DLL's expected imports"

# The stand-in exports each undecorated name from the decorated one the module imports.
for call in "${decorated[@]}"; do
    grep -Eq "^[[:space:]]*${call%@*} = ${call}[[:space:]]*$" "$root/host/simconnect/SimConnect.def" ||
        fail "host/simconnect/SimConnect.def doesn't export ${call%@*} = $call"
done
[ "$failed" = 0 ] && echo "the ${#names[@]} SimConnect calls are the same in every list"
exit "$failed"
