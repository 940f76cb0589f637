#!/usr/bin/env bash
# stf-sim --check-install: its command line, and every case of check_install_cases.txt, each a
# simulator folder made here from a good one with one mistake planted. With a runner (Wine) the
# Windows stf-sim.exe checks the same folders; given the native stf-sim too, each of its reports
# must be the native one, byte for byte. @OPTIONS@ in a case's text stands for the module's avionics
# keywords as OPTIONS_TOOL prints its table, listed as the report lists them ("a, b and c").
#   check_install.sh STF_SIM OPTIONS_TOOL [RUNNER [NATIVE_STF_SIM]]
set -euo pipefail
stf_sim=$1
options_tool=$2
runner=${3:-}
native=${4:-}
cases=$(dirname "$0")/check_install_cases.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}

check_install() {  # leaves the exit code in $rc and the output in $work/out.txt, err.txt
    rc=0
    if [ -n "$runner" ]; then
        timeout 60 "$runner" "$stf_sim" "$@" >"$work/out.raw" 2>"$work/err.raw" || rc=$?
    else
        timeout 60 "$stf_sim" "$@" >"$work/out.raw" 2>"$work/err.raw" || rc=$?
    fi
    tr -d '\r' <"$work/out.raw" >"$work/out.txt"
    tr -d '\r' <"$work/err.raw" >"$work/err.txt"
}
expect() {  # expect CODE WHERE TEXT -- ARGS...
    local code=$1 where=$2 text=$3
    shift 4
    check_install "$@"
    [ "$rc" = "$code" ] || fail "stf-sim $* exited with $rc, not $code: $(cat "$work/err.txt")"
    grep -qF -- "$text" "$work/$where.txt" ||
        fail "stf-sim $*: '$text' not in its $where: $(cat "$work/$where.txt")"
}

# The command line: no scenario options beside it, and a SIMFOLDER that is a folder.
touch "$work/plain-file"
mkdir "$work/empty"
printf 'load\n' >"$work/load.stf"
expect 0 out "  5  --check-install: a variant that loads the gauge can't work" -- --help
expect 2 err "--check-install $work/plain-file: it is a file, not a folder" -- \
    --check-install "$work/plain-file"
expect 2 err "--check-install $work/none: no such folder" -- --check-install "$work/none"
expect 2 err "--check-install : is empty" -- --check-install ""
expect 2 err "SCENARIO excludes --check-install" -- --check-install "$work/empty" "$work/load.stf"
for option in --check "--trace steps" "--workdir $work/empty" "--module $work/plain-file" \
    "--dll $work/plain-file"; do
    # shellcheck disable=SC2086 # the option and its value are two words
    expect 2 err "${option%% *} excludes --check-install" -- $option --check-install "$work/empty"
done
expect 2 err "SCENARIO is required" --
expect 5 out "Result: CAN'T WORK: no variant loads the gauge QN_247_STF!STF" -- \
    --check-install "$work/empty"
# A folder too crowded to look at whole says so; which entries were looked at is the listing's.
mkdir "$work/crowded"
(cd "$work/crowded" && seq 100001 | xargs touch)
expect 5 out "warning: the simulator's folder holds more than 100000 entries; only the first were looked at" \
    -- --check-install "$work/crowded"
rm -r "$work/crowded"

crlf() { sed 's/$/\r/'; }
aircraft=simobjects/ROTORCRAFT/"Vornal TK247"
# The add-on as installed: folders and files named in another case than the simulator and the
# module ask for, which Windows finds all the same.
make_good() {
    local sim=$1
    mkdir -p "$sim/$aircraft/Panel" "$sim/$aircraft/panel.police" "$sim/gauges" \
        "$sim/vornal/tk247" "$sim/simobjects/Airplanes/C172/panel"
    aircraft_cfg '' '"Vornal TK-247"   // the base variant'
    crlf >"$sim/$aircraft/Panel/panel.cfg" <<'EOF'
[Window Titles]
window00=Main
[WINDOW00]
// the module, with both GTN units
Gauge00=QN_247_STF!STF,0,0,1,1,gtn765
gauge01=Other!Thing,10,10
EOF
    printf '[VCockpit01]\ngauge05 = QN_247_STF!STF,0,0,1,1,mstar ; the police fit\n' \
        >"$sim/$aircraft/panel.police/PANEL.CFG"
    printf '[fltsim.0]\ntitle=Cessna\n' >"$sim/simobjects/Airplanes/C172/aircraft.cfg"
    printf '[Window00]\ngauge00=Cessna!ASI,0,0\n' >"$sim/simobjects/Airplanes/C172/panel/panel.cfg"
    pe_header 4c01 >"$sim/gauges/qn_247_stf.DLL"
    printf '[Controls]\r\ndevice = 1\r\nbutton=12\r\n' >"$sim/vornal/tk247/CONTROLS.INI"
    printf '%080d' 0 >"$sim/vornal/tk247/Vornal TK-247.qnst"
}
# The add-on's aircraft.cfg: what comes before its first line (a byte-order mark), and the base
# variant's title as the file holds it.
aircraft_cfg() {
    {
        printf '%s' "$1"
        crlf <<EOF
// Vornal TK-247, as the add-on installs it
[FltSim.0]
Title = $2
PANEL=
ui_type=TK-247 ; a comment

[fltsim.1]
title=Vornal TK-247 Police
panel=Police
EOF
    } >"$sim/$aircraft/AIRCRAFT.CFG"
}
# The start of a Windows image for a machine (4c01: i386; 6486: x86-64), its PE header at 64.
pe_header() {
    printf 'MZ%058d\x40\x00\x00\x00PE\x00\x00' 0
    printf '%b' "\\x${1:0:2}\\x${1:2:2}"
    printf '%0100d' 0
}
police_panel() { printf '[VCockpit01]\n%s\n' "$1" >"$sim/$aircraft/panel.police/PANEL.CFG"; }
police_title() { sed -i "s/^title=Vornal TK-247 Police/title=$1/" "$sim/$aircraft/AIRCRAFT.CFG"; }
base_parameter() { sed -i "s/,gtn765/,$1/" "$sim/$aircraft/Panel/panel.cfg"; }
controls() { printf '%b' "$1" >"$sim/vornal/tk247/CONTROLS.INI"; }
# The base variant's state file, named for the title in the machine's UTF-8.
rename_state_file() { mv "$sim/vornal/tk247/Vornal TK-247.qnst" "$sim/vornal/tk247/$1.qnst"; }

plant_good() { :; }
plant_title_colon() { police_title "Vornal TK-247: Police"; }
plant_title_device() { police_title "Aux.TK247"; }
plant_title_too_long() { police_title "$(printf 'x%.0s' $(seq 242))"; }
plant_title_longest() { police_title "$(printf 'x%.0s' $(seq 241))"; }
plant_title_missing() { sed -i '/^title=Vornal TK-247 Police/d' "$sim/$aircraft/AIRCRAFT.CFG"; }
plant_title_empty() { police_title ""; }
plant_option_capitals() { base_parameter GTN750; }
plant_option_blank() { base_parameter "gtn 65"; }
plant_option_far() { base_parameter garmin; }
plant_option_none() { sed -i 's/,gtn765//' "$sim/$aircraft/Panel/panel.cfg"; }
plant_no_state_folder() { rm -r "$sim/vornal/tk247"; }
plant_state_folder_misnamed() { mv "$sim/vornal/tk247" "$sim/vornal/TK-247"; }
plant_state_folder_outside() { mv "$sim/vornal/tk247" "$sim/TK247"; }
plant_state_file_folder() {
    rm "$sim/vornal/tk247/Vornal TK-247.qnst"
    mkdir "$sim/vornal/tk247/Vornal TK-247.qnst"
}
plant_no_dll() { rm "$sim/gauges/qn_247_stf.DLL"; }
plant_dll_not_pe() { printf 'MZ but nothing more' >"$sim/gauges/qn_247_stf.DLL"; }
plant_dll_64_bit() { pe_header 6486 >"$sim/gauges/qn_247_stf.DLL"; }
plant_dll_in_subfolder() {
    mkdir "$sim/gauges/QN_247_STF"
    mv "$sim/gauges/qn_247_stf.DLL" "$sim/gauges/QN_247_STF/QN_247_STF.dll"
}
plant_controls_elsewhere() {
    mv "$sim/vornal/tk247/CONTROLS.INI" "$sim/Controls.ini"
    cp "$sim/Controls.ini" "$sim/vornal/controls.ini"
    cp "$sim/Controls.ini" "$sim/$aircraft/Panel/Controls.ini"
}
plant_controls_cut() { controls '[Controls]\r\ndevice=1\r\nbutton=1234\r\n'; }
plant_controls_comment() { controls '[Controls]\ndevice=1 ; the stick\nbutton=12\n'; }
plant_controls_section_typo() { controls '[Control]\ndevice=1\nbutton=12\n'; }
plant_controls_key_typo() { controls '[controls]\nDEVICE=1\nbuton=12\n'; }
plant_controls_folder() { rm "$sim/vornal/tk247/CONTROLS.INI" && mkdir "$sim/vornal/tk247/CONTROLS.INI"; }
plant_controls_utf8() { controls '\xEF\xBB\xBF[Controls]\r\ndevice=2\r\nbutton=7\r\n'; }
plant_controls_commented() { controls '[Controls]\ndevice=1\n;button=12\n//button=12\n'; }
# A settings file of exactly the most bytes this check reads, and one of a byte more.
controls_of_size() {
    printf '[Controls]\ndevice=1\nbutton=12\n' >"$sim/vornal/tk247/CONTROLS.INI"
    printf '%0*d' $(($1 - $(wc -c <"$sim/vornal/tk247/CONTROLS.INI"))) 0 >>"$sim/vornal/tk247/CONTROLS.INI"
}
plant_controls_at_bound() { controls_of_size 1048576; }
plant_controls_over_bound() { controls_of_size 1048577; }
# Strays are looked for two folders below an aircraft's folder, and no deeper.
plant_controls_deep() {
    mkdir -p "$sim/$aircraft/Panel/a/b"
    cp "$sim/vornal/tk247/CONTROLS.INI" "$sim/$aircraft/Panel/a/Controls.ini"
    cp "$sim/vornal/tk247/CONTROLS.INI" "$sim/$aircraft/Panel/a/b/Controls.ini"
}
plant_panel_missing() { mv "$sim/$aircraft/panel.police" "$sim/$aircraft/panel.polize"; }
plant_panel_without_gauge() { police_panel "gauge00=Other!Thing,0,0"; }
plant_panel_without_gauge_bad_title() {
    police_panel "gauge00=Other!Thing,0,0"
    police_title "Vornal TK-247: Police"
}
plant_panel_binary() { printf 'junk\0\1\2\3' >"$sim/$aircraft/panel.police/PANEL.CFG"; }
plant_panel_alias() { printf '[fltsim]\nalias=Other Heli\\panel\n' >"$sim/$aircraft/panel.police/PANEL.CFG"; }
plant_gauge_quoted() { police_panel 'gauge05=" QN_247_STF!STF ,0,0,1,1,mstar"'; }
plant_module_misspelt() { police_panel "gauge05=QN247_STF!STF,0,0,1,1,mstar"; }
plant_module_misspelt_beside() {
    printf 'gauge06=QN247_STF!STF,0,0,1,1,mstar\n' >>"$sim/$aircraft/panel.police/PANEL.CFG"
}
plant_gauge_misnamed() { police_panel "gauge05=QN_247_STF!Main,0,0,1,1,mstar"; }
plant_gauge_outside_window() { printf '[Views]\ngauge05=QN_247_STF!STF,0,0,1,1,mstar\n' >"$sim/$aircraft/panel.police/PANEL.CFG"; }
plant_no_gauge_anywhere() {
    police_panel "gauge00=Other!Thing,0,0"
    sed -i '/QN_247_STF/d' "$sim/$aircraft/Panel/panel.cfg"
}
plant_utf8_bom() {
    aircraft_cfg $'\xEF\xBB\xBF' $'Vornal TK-247 \xC3\x89cureuil'
    rename_state_file "Vornal TK-247 Écureuil"
}
plant_utf8_beyond_1252() { aircraft_cfg $'\xEF\xBB\xBF' $'Vornal TK-247 \xD0\x96'; }
plant_windows_1252() {
    aircraft_cfg '' $'Vornal TK-247 \xC9cureuil'
    rename_state_file "Vornal TK-247 Écureuil"
}
plant_cr_line_ends() {
    tr -d '\n' <"$sim/$aircraft/AIRCRAFT.CFG" >"$work/cfg" && mv "$work/cfg" "$sim/$aircraft/AIRCRAFT.CFG"
    tr '\n' '\r' <"$sim/$aircraft/Panel/panel.cfg" | tr -s '\r' >"$work/cfg"
    mv "$work/cfg" "$sim/$aircraft/Panel/panel.cfg"
}
plant_older_folders() { mkdir "$sim/Rotorcraft" && mv "$sim/$aircraft" "$sim/Rotorcraft/"; }
plant_aircraft_cfg_folder() {
    rm "$sim/simobjects/Airplanes/C172/aircraft.cfg" && mkdir "$sim/simobjects/Airplanes/C172/aircraft.cfg"
}
plant_aircraft_cfg_huge() {  # one byte more than the 4 MiB read
    printf '%04194305d' 0 >"$sim/simobjects/Airplanes/C172/aircraft.cfg"
}
plant_aircraft_cfg_at_bound() {
    printf '%04194304d' 0 >"$sim/simobjects/Airplanes/C172/aircraft.cfg"
}
plant_aircraft_cfg_fifo() {
    rm "$sim/simobjects/Airplanes/C172/aircraft.cfg"
    mkfifo "$sim/simobjects/Airplanes/C172/aircraft.cfg"
}
plant_aircraft_cfg_utf16() { printf '\xFF\xFE[\0f\0]\0' >"$sim/simobjects/Airplanes/C172/aircraft.cfg"; }

keywords=$("$options_tool" | awk '{ print $1 }') || fail "$options_tool could not print the options"
[ -n "$keywords" ] || fail "$options_tool printed no options"
options=$(awk 'NR > 1 { printf "%s", (prev_count++ ? ", " : "") prev } { prev = $0 }
               END { printf "%s%s", (NR > 1 ? " and " : ""), prev }' <<<"$keywords")

checked=0
for name in $(grep -v '^#' "$cases" | awk 'NF { print $1 }' | uniq); do
    sim=$work/$name
    make_good "$sim"
    "plant_$name"
    code=$(awk -v name="$name" '$1 == name { print $2; exit }' "$cases")
    check_install --check-install "$sim"
    [ "$rc" = "$code" ] || fail "$name: exited with $rc, not $code: $(cat "$work/out.txt" "$work/err.txt")"
    [ ! -s "$work/err.txt" ] || fail "$name: printed on stderr: $(cat "$work/err.txt")"
    while read -r case_name _ text; do
        [ "$case_name" = "$name" ] || continue
        text=${text//@OPTIONS@/$options}
        if [ "${text:0:1}" = "!" ]; then
            ! grep -qF -- "${text:1}" "$work/out.txt" ||
                fail "$name: '${text:1}' in the output: $(cat "$work/out.txt")"
        else
            grep -qF -- "$text" "$work/out.txt" ||
                fail "$name: '$text' not in the output: $(cat "$work/out.txt")"
        fi
    done < <(grep -v '^#' "$cases")
    if [ -n "$native" ]; then
        native_rc=0
        timeout 60 "$native" --check-install "$sim" >"$work/native.txt" || native_rc=$?
        if [ "$native_rc" != "$rc" ] || ! cmp -s "$work/native.txt" "$work/out.raw"; then
            fail "$name: the builds differ (exit $native_rc natively, $rc here):
$(diff "$work/native.txt" "$work/out.raw")"
        fi
    fi
    checked=$((checked + 1))
done
[ "$checked" -gt 40 ] || fail "only $checked cases checked"

# A simulator's folder named beyond ASCII, which the Windows build gets in its code page.
sim="$work/Flight Simulator é"
make_good "$sim"
expect 0 out "Result: can work" -- --check-install "$sim"
grep -qxF "stf-sim --check-install: $sim" "$work/out.txt" ||
    fail "the header doesn't name $sim: $(head -n 1 "$work/out.txt")"
echo "$checked simulator folders checked"
