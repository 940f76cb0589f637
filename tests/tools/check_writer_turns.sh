#!/usr/bin/env bash
# Writers of one state file take turns: a writer held inside its save (the preloaded STALL library
# stops its flush until the script lets it go; on Windows TURN_HOLDER, the module's rewrite held
# the same way) keeps every other writer out. qnst waits, then completes after it or, when the
# turn lasts past its 2 s, says so, exits 1 and writes nothing; the module's save gives up without
# a word. Nobody removes the held writer's temporary file, nobody's field is lost, and the file is
# never anything but a whole record. With the Windows programs, the writers are of both runtimes:
# a native writer beside qnst.exe and the DLL under Wine, and the Windows writer beside native ones.
#   check_writer_turns.sh STALL QNST STF_SIM MODULE SCENARIO [RUNNER QNST_EXE STF_SIM_EXE DLL TURN_HOLDER]
set -euo pipefail
stall=$1 qnst=$2 stf_sim=$3 module=$4 scenario=$5
runner=${6:-} qnst_exe=${7:-} stf_sim_exe=${8:-} dll=${9:-} turn_holder=${10:-}

work=$(mktemp -d)
trap 'touch "$work/signals/go" 2>/dev/null || true; wait; rm -rf "$work"' EXIT
folder="$work/Vornal/TK247"
file="$folder/TK-247 Perm.qnst"
slot0="$folder/~TK-247 Perm.qn0"
mkdir -p "$folder"
fail() { echo "FAILED: $*"; exit 1; }
field() { "$qnst" show "$file" | awk -v f="$1" '$1 == f { print $4 }'; }
expect_fields() {
    local want=$1 got
    got="$(stat -c %s "$file") bytes, dh $(field decisionHeightFeet), pod $(field pod), flir $(field flir)"
    [ "$got" = "$want" ] || fail "$2: the file holds $got, not $want"
}
only_the_file() {
    local names
    names=$(ls -A "$folder")
    [ "$names" = "TK-247 Perm.qnst" ] || fail "after $1 the folder holds: $(tr '\n' '|' <<<"$names")"
}
now_ms() { date +%s%3N; }
fresh() {
    rm -rf "$work/signals" "$folder"/*
    mkdir -p "$work/signals"
    "$qnst" new "$file" >/dev/null
}
# Starts the held writer in the background ($held) and waits until it is inside its save.
hold() {
    case $1 in
        module) QN_STALL_DIR=$work/signals LD_PRELOAD=$stall "$stf_sim" --module "$module" \
            --workdir "$work" --overwrite "$scenario" >/dev/null 2>&1 & ;;
        qnst) QN_STALL_DIR=$work/signals LD_PRELOAD=$stall "$qnst" set "$file" pod=5 >/dev/null & ;;
        windows) "$runner" "$turn_holder" "$file" "$work/signals" 7 >/dev/null & ;;
    esac
    held=$!
    local marker=stalled
    [ "$1" = windows ] && marker=held
    for _ in $(seq 2000); do [ -e "$work/signals/$marker" ] && break; sleep 0.01; done
    [ -e "$work/signals/$marker" ] || fail "the $1 writer never reached its save"
    temporary=$(stat -c '%i %s' "$slot0") || fail "the $1 writer has no temporary file"
}
still_held() {
    [ "$(stat -c '%i %s' "$slot0" 2>/dev/null)" = "$temporary" ] ||
        fail "$1: the held writer's temporary file was removed or changed"
    [ -e "$folder/~TK-247 Perm.qn~" ] || fail "$1: the held writer's lock file is gone"
}
release() {
    touch "$work/signals/go"
    wait "$held" || fail "the held writer failed"
}
# `qnst set` beside the held writer, never let go meanwhile: it must wait its 2 s and refuse.
refused_while_held() {
    local program=$1 name=$2 started rc=0
    started=$(now_ms)
    run_qnst "$program" set "$file" flir=3 2>"$work/err" >/dev/null || rc=$?
    [ "$rc" = 1 ] || fail "$name beside a writer at work exited $rc: $(cat "$work/err")"
    grep -q 'another writer .* was at work on it for all of the 2 s qnst waits; nothing was written' \
        "$work/err" || fail "$name said: $(cat "$work/err")"
    [ $(($(now_ms) - started)) -ge 1900 ] || fail "$name gave up before its 2 s"
}
run_qnst() {
    local program=$1
    shift
    if [ "$program" = "$qnst" ]; then "$program" "$@"; else "$runner" "$program" "$@"; fi
}
# A module save beside the held writer: it gives up, and changes nothing.
module_gives_up() {
    local name=$1
    if [ "$name" = DLL ]; then
        "$runner" "$stf_sim_exe" --module "$dll" --workdir "$work" --overwrite "$scenario" \
            >/dev/null 2>&1 || fail "stf-sim.exe's save beside a writer at work failed"
    else
        "$stf_sim" --module "$module" --workdir "$work" --overwrite "$scenario" >/dev/null 2>&1 ||
            fail "stf-sim's save beside a writer at work failed"
    fi
}

# The module held: qnst set waits, and completes once the module's save is done.
fresh
hold module
started=$(now_ms)
( sleep 0.5; touch "$work/signals/go" ) &
"$qnst" set "$file" pod=5 2>"$work/err" || fail "qnst set after the module's save: $(cat "$work/err")"
[ $(($(now_ms) - started)) -ge 400 ] || fail "qnst set did not wait for the module's save"
wait "$held" || fail "the held module's save failed"
expect_fields "80 bytes, dh 200, pod 5, flir 0" "qnst set after the module's save"
only_the_file "qnst set after the module's save"
echo "qnst set waited for the module's save, then kept its fields and set its own"

# The module held past qnst's wait: qnst refuses and writes nothing; the module's save then lands.
fresh
hold module
refused_while_held "$qnst" "qnst set"
still_held "qnst set"
expect_fields "80 bytes, dh 0, pod 0, flir 0" "qnst set beside the module's save"
release
expect_fields "80 bytes, dh 200, pod 0, flir 0" "the module's save"
only_the_file "the module's save"
echo "qnst set beside a module save that lasted past its wait: exit 1, nothing written"

# qnst held: the module's save gives up, and never undoes qnst's field; the next one keeps it.
fresh
hold qnst
module_gives_up module
still_held "the module's save"
release
expect_fields "80 bytes, dh 0, pod 5, flir 0" "qnst set after the module gave up"
module_gives_up module
expect_fields "80 bytes, dh 200, pod 5, flir 0" "the module's next save"
only_the_file "the module's next save"
echo "the module's save gave up beside qnst set, which kept its field"

[ -n "$runner" ] || exit 0

# A native writer held, Windows writers beside it: qnst.exe and the DLL under Wine.
fresh
hold qnst
refused_while_held "$qnst_exe" "qnst.exe set"
still_held "qnst.exe set"
module_gives_up DLL
still_held "the DLL's save"
release
expect_fields "80 bytes, dh 0, pod 5, flir 0" "native qnst set beside qnst.exe and the DLL"
only_the_file "native qnst set beside qnst.exe and the DLL"
echo "qnst.exe and the DLL kept out of a native writer's turn, its temporary file untouched"

# A Windows writer held, native writers beside it.
fresh
hold windows
refused_while_held "$qnst" "native qnst set"
still_held "native qnst set"
module_gives_up module
still_held "the native module's save"
release
expect_fields "80 bytes, dh 0, pod 7, flir 0" "the Windows writer beside native ones"
only_the_file "the Windows writer beside native ones"
fresh
hold windows
( sleep 0.5; touch "$work/signals/go" ) &
"$qnst" set "$file" flir=3 2>"$work/err" || fail "qnst set after the Windows writer: $(cat "$work/err")"
wait "$held" || fail "the held Windows writer failed"
expect_fields "80 bytes, dh 0, pod 7, flir 3" "qnst set after the Windows writer"
only_the_file "qnst set after the Windows writer"
echo "native qnst and the native module kept out of a Windows writer's turn, its temporary file untouched"
