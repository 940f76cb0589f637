#!/usr/bin/env bash
# The Windows stf-sim.exe's command line under Wine: help and version, the exit codes, --workdir
# and the user's files in it, a scenario named like a Windows device (also through the native
# stf-sim's --dll), and its temporary working folder (which it names in its header) gone after an
# ordinary end and after an interrupt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=$1
stf_sim=$2
dll=$3
version=$4
scenarios=$5   # the folder of long_run.stf and unmet.stf
good=$6        # a scenario whose expectations hold
native_sim=$7  # the native stf-sim, which hands a --dll to stf-sim.exe under Wine

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAILED: $*"; exit 1; }

program=("$runner" "$stf_sim")
sim() {  # leaves the exit code in $rc and the output in out.txt, err.txt; a run that hangs fails
    rc=0
    timeout -k 10 60 "${program[@]}" "$@" >out.raw 2>err.raw || rc=$?
    tr -d '\r' <out.raw >out.txt
    tr -d '\r' <err.raw >err.txt
}
expect() {  # expect CODE WHERE TEXT -- ARGS...
    local code=$1 where=$2 text=$3
    shift 4
    sim "$@"
    [ "$rc" = "$code" ] || fail "stf-sim.exe $* exited with $rc, not $code: $(cat err.txt)"
    grep -qF -- "$text" "$where.txt" ||
        fail "stf-sim.exe $*: '$text' not in its $where: $(cat "$where.txt")"
}
expect_all() {  # expect_all CODE WHERE TEXT -- ARGS...: as expect, and TEXT is all of it, one line
    expect "$@"
    [ "$(cat "$2.txt")" = "$3" ] && [ "$(wc -l <"$2.txt")" = 1 ] ||
        fail "stf-sim.exe ${*:5}: its $2 is not the one line '$3': $(od -c "$2.txt")"
}
# The Unix path of the temporary folder that the run's header names.
run_folder() {
    local folder
    folder=$(sed -n 's/^  workdir //p' out.txt | tr -d '\r')
    [ -n "$folder" ] || fail "no workdir in the header: $(cat out.txt)"
    "$runner" winepath -u "$folder" | tr -d '\r'
}

touch plain-file
expect 0 out "Exit codes:" -- --help
expect_all 0 out "stf-sim $version" -- --version
expect 2 err "--bogus" -- --bogus "$good"
expect 2 err "unknown option '--versoin'; did you mean --version?" -- --versoin
printf 'load\n' >load.stf
expect 2 err "no such file" -- --module "$work/none.dll" load.stf
grep -qF -- "--module " err.txt || fail "the refusal names no --module: $(cat err.txt)"
# Named by the option it came through.
expect 2 err "no such file" -- --dll "$work/none.dll" load.stf
grep -qF -- "--dll " err.txt || fail "the refusal names no --dll: $(cat err.txt)"
expect 2 err "not a 32-bit Windows DLL" -- --module plain-file load.stf
# A copy of the DLL that imports from a DLL nobody has.
sed 's/SimConnect\.dll/SimConnecX.dll/' "$dll" >needs-missing.dll
expect 2 err "a DLL it imports is nowhere to be found" -- --module needs-missing.dll load.stf
! grep -q "load.stf:" err.txt && ! grep -q "error 1" err.txt ||
    fail "a module that can't be loaded: $(cat err.txt)"
expect 2 err "--workdir $work/no/such: no such folder" -- --workdir "$work/no/such" "$good"
[ ! -e "$work/no" ] || fail "--workdir created a missing folder"
expect 2 err "it is a file, not a folder" -- --workdir plain-file "$good"
expect 1 out "1 failed" -- --check --module "$dll" "$scenarios/unmet.stf"
expect 0 out "0 failed" -- --check --module "$dll" "$good"
folder=$(run_folder)
[ ! -e "$folder" ] || fail "an ordinary run left $folder behind"
# Into a file or a pipe the Windows build ends its lines as the native one does, with LF alone.
! grep -q $'\r' out.raw || fail "stf-sim.exe wrote CR LF line ends into a file"
"$runner" "$stf_sim" --module "$dll" "$good" 2>&1 | od -c | grep -q '\\r' &&
    fail "stf-sim.exe wrote CR LF line ends into a pipe"
sim --bogus
expect 0 out "> service main pre-update 70  (70 times)" -- --trace steps --module "$dll" "$good"
! grep -q "^    aircraft_varget" out.txt || fail "--trace steps printed the calls"
expect 1 out "1 failed" -- --check --trace verdicts --module "$dll" "$scenarios/unmet.stf"
[ "$(grep -c . out.txt)" = 2 ] && grep -q "^  FAILED  " out.txt ||
    fail "--trace verdicts printed more than the failure and the summary: $(cat out.txt)"
! grep -q $'\r' err.raw || fail "stf-sim.exe wrote CR LF line ends into a file on stderr"

source "$here/stf_sim_user_files.sh"
workdir_checks --module "$dll"
device_name_checks --module "$dll"
program=("$native_sim")
workdir_checks --dll "$dll"
device_name_checks --dll "$dll"
program=("$runner" "$stf_sim")

set -m  # the background job keeps SIGINT, as a terminal's Ctrl-C finds it
"$runner" "$stf_sim" --module "$dll" "$scenarios/long_run.stf" >out.txt 2>err.txt &
pid=$!
for _ in $(seq 200); do
    grep -q "^  workdir" out.txt && break
    sleep 0.1
done
folder=$(run_folder)
for _ in $(seq 200); do
    [ -e "$folder/Vornal/TK247/TK-247 Long.qnst" ] && break
    sleep 0.1
done
[ -e "$folder/Vornal/TK247/TK-247 Long.qnst" ] || fail "the long run did not start: $(cat out.txt)"
kill -INT "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" = 130 ] || fail "an interrupted stf-sim.exe exited with $rc, not 130: $(cat err.txt)"
[ ! -e "$folder" ] || fail "an interrupted run left $folder behind"
echo "stf-sim.exe command line: all checks held"
