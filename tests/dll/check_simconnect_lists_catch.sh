#!/usr/bin/env bash
# check_simconnect_lists.sh must fail, naming the list, when any one list is out of step: a call
# dropped from each of the four, a new call added to the module's list alone, a stand-in export
# from another decoration. Each case is a copy of the five files in a folder of this check's own.
#   check_simconnect_lists_catch.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check_simconnect_lists_catch.sh SOURCE_ROOT}
check=$(dirname "$0")/check_simconnect_lists.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=(src/platform/simconnect.def src/platform/simconnect.h host/simconnect/SimConnect.def
       tools/stf-sim/scenario_calls.cpp tests/dll/test_dll_image.cpp)
failed=0

# case FILE SED WANTED: the copy with SED applied to FILE must fail, saying WANTED.
case_of() {
    rm -rf "$work/tree"
    for f in "${files[@]}"; do
        mkdir -p "$work/tree/$(dirname "$f")"
        cp "$root/$f" "$work/tree/$f"
    done
    sed -i "$2" "$work/tree/$1"
    local out
    if out=$("$check" "$work/tree" 2>&1); then
        echo "FAILED: $1 changed by '$2' passed"; failed=1
    elif [[ $out != *"$3"* ]]; then
        echo "FAILED: $1 changed by '$2' said: $out"; failed=1
    fi
}
case_of src/platform/simconnect.h 's/SimConnect_SetInputGroupPriority/SimConnect_X/' \
    "simconnect.h (the module's declarations) lacks: SimConnect_SetInputGroupPriority"
case_of host/simconnect/SimConnect.def '/SimConnect_SetInputGroupPriority/d' \
    "SimConnect.def (the stand-in's exports) lacks: SimConnect_SetInputGroupPriority"
case_of tools/stf-sim/scenario_calls.cpp '/"SimConnect_SetInputGroupPriority"/d' \
    "scenario_calls.cpp (the runner's names of calls) lacks: SimConnect_SetInputGroupPriority"
case_of tests/dll/test_dll_image.cpp 's/"SimConnect_SetInputGroupPriority", //' \
    "test_dll_image.cpp (the DLL's expected imports) lacks: SimConnect_SetInputGroupPriority"
case_of src/platform/simconnect.def '$a\    SimConnect_RequestSystemState@16' \
    "lacks: SimConnect_RequestSystemState"
case_of host/simconnect/SimConnect.def 's/= SimConnect_Close@4/= SimConnect_Close@8/' \
    "doesn't export SimConnect_Close = SimConnect_Close@4"
[ "$failed" = 0 ] && echo "every list out of step was caught"
exit "$failed"
