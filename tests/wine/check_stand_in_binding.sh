#!/usr/bin/env bash
# stf-sim.exe as a user of the release zip runs it, in a Wine prefix of this test's own: first a
# prefix that holds no SimConnect, then the same prefix with another SimConnect.dll installed
# under the stand-in's assembly identity, as on a machine that has the simulator's own. Alone in
# a folder, stf-sim.exe answers --help and --version and says, with exit code 4, which assembly
# it lacks and where it looked; in the unpacked release it plays the default scenario; beside the
# other SimConnect it names that library and ends with 4 before loading the module. Nothing may
# crash.
#   check_stand_in_binding.sh SOURCE_DIR RUN_WINE WINDOWS_BUILD VERSION
set -euo pipefail
usage="usage: check_stand_in_binding.sh SOURCE_DIR RUN_WINE WINDOWS_BUILD VERSION"
src=$(cd "${1:?$usage}" && pwd)
run_wine=${2:?$usage}
windows=$(cd "${3:?$usage}" && pwd)
version=${4:?$usage}
foreign=$windows/foreign_simconnect/SimConnect.dll
[ -f "$foreign" ] || { echo "FAILED: no $foreign: build the Windows target"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qn-stand-in.XXXXXX")
prefix=$tmp/wineprefix
cleanup() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    fi
    rm -rf -- "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The release as its zip holds it, unpacked; and stf-sim.exe copied out of it, alone.
name=QN_247_STF-$version
SOURCE_DATE_EPOCH=315532800 QN_WINDOWS_BUILD_DIR=$windows QN_DIST_DIR=$tmp/dist \
    "$src/scripts/make-dist.sh" >/dev/null || { echo "FAILED: packaging the release"; exit 1; }
unzip -q "$tmp/dist/$name.zip" -d "$tmp/unpacked"
release=$tmp/unpacked/$name
alone=$tmp/alone
mkdir "$alone"
cp "$release/stf-sim.exe" "$release/qnst.exe" "$release/scenarios/default.stf" "$alone/"

# The Windows path of a folder of the test's, as Wine names it.
windows_path() { printf 'Z:%s\\' "${1//\//\\}"; }

export QN_WINEPREFIX=$prefix
run_case() {  # run_case PREFIX FOLDER CODE 'WORDS;WORDS' ARGS...
    local situation=$1 folder=$2 code=$3 words=$4 rc=0 out phrase
    shift 4
    case $situation in
        bare) export QN_SIMCONNECT_DLL=$tmp/no-simconnect-installed.dll ;;
        foreign) export QN_SIMCONNECT_DLL=$foreign ;;
    esac
    out=$(cd "${!folder}" && "$run_wine" "$@" 2>&1 | tr -d '\r') || rc=$?
    local wrong=()
    [ "$rc" = "$code" ] || wrong+=("exit $rc, not $code")
    IFS=';' read -r -a phrases <<<"$words"
    for phrase in "${phrases[@]}"; do
        phrase=${phrase//@ALONE@/$(windows_path "$alone")}
        phrase=${phrase//@VERSION@/$version}
        grep -qF -- "$phrase" <<<"$out" || wrong+=("no '$phrase'")
    done
    if grep -qE "Unhandled exception|Backtrace:|unimplemented function" <<<"$out"; then
        wrong+=("it crashed")
    fi
    if [ ${#wrong[@]} != 0 ]; then
        fail "$situation prefix, $folder folder: $*: $(IFS=';'; echo "${wrong[*]}"), output:"
        head -n 12 <<<"$out"
    fi
}

# Where scripts/run-wine installs a SimConnect.dll under the stand-in's assembly identity.
assembly=x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_none_qn247stf
installed="C:\\windows\\winsxs\\$assembly\\SimConnect.dll"
missing="Microsoft.FlightSimulator.SimConnect 10.0.61259.0 (x86) is neither installed"
missing+=";looked for in C:\\windows\\winsxs;looked for in @ALONE@Microsoft.FlightSimulator.SimConnect\\"
missing+=";keep stf-sim.exe in the release folder, beside the Microsoft.FlightSimulator.SimConnect folder"
not_ours="binds $installed, which is not stf-sim's stand-in SimConnect"
not_ours+=";run stf-sim.exe where no SimConnect 10.0.61259.0 is installed"
# The bare prefix's cases come first: the first foreign case installs the other SimConnect.
while IFS='|' read -r situation folder code words args; do
    [[ -z $situation || $situation == \#* ]] && continue
    read -r -a argv <<<"$args"
    run_case "$situation" "$folder" "$code" "$words" "${argv[@]}"
done <<EOF
# prefix|folder|exit|what the output holds|command line
bare|alone|0|stf-sim @VERSION@|./stf-sim.exe --version
bare|alone|0|Exit codes:;  4  stf-sim.exe can't run on its stand-in SimConnect|./stf-sim.exe --help
bare|alone|0|qnst @VERSION@|./qnst.exe --version
bare|alone|4|$missing;the scenario was not run|./stf-sim.exe --check default.stf
bare|release|0| held, 0 failed|./stf-sim.exe --check --trace verdicts scenarios/default.stf
foreign|release|4|$not_ours;the scenario was not run|./stf-sim.exe --check --trace verdicts scenarios/default.stf
foreign|alone|4|$not_ours|./stf-sim.exe --check default.stf
foreign|release|0|stf-sim @VERSION@|./stf-sim.exe --version
EOF

# The other SimConnect really was the one installed: the prefix holds it, not the stand-in.
cmp -s "$foreign" "$prefix/drive_c/windows/winsxs/$assembly/SimConnect.dll" ||
    fail "the prefix's winsxs doesn't hold the other SimConnect"
[ "$failures" = 0 ] || exit 1
echo "OK: stf-sim.exe alone, in the release and beside another SimConnect of the same identity"
