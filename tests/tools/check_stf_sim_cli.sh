#!/usr/bin/env bash
# stf-sim's command line: help and version, the exit codes, a --workdir that must be a folder and
# whose files are the user's, a scenario named like a Windows device, and the temporary working
# folder gone on every way out: an ordinary end, an error, an unmet expectation, SIGINT, SIGTERM,
# and a run that dies of a signal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stf_sim=$1
module=$2
version=$3
scenarios=$4  # the folder of long_run.stf and unmet.stf
good=$5       # a scenario whose expectations hold

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAILED: $*"; exit 1; }
# Every temporary folder goes here, so that one left behind is seen.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
leftovers() { [ -z "$(ls -A "$TMPDIR")" ] || fail "$1 left $(ls -A "$TMPDIR") behind"; }

sim() {  # leaves the exit code in $rc and the output in out.txt, err.txt; a run that hangs fails
    rc=0
    timeout -k 10 60 "$stf_sim" "$@" >out.txt 2>err.txt || rc=$?
}
expect() {  # expect CODE WHERE TEXT -- ARGS...
    local code=$1 where=$2 text=$3
    shift 4
    sim "$@"
    [ "$rc" = "$code" ] || fail "stf-sim $* exited with $rc, not $code: $(cat err.txt)"
    grep -qF -- "$text" "$where.txt" || fail "stf-sim $*: '$text' not in its $where: $(cat "$where.txt")"
    leftovers "stf-sim $*"
}
expect_all() {  # expect_all CODE WHERE TEXT -- ARGS...: as expect, and TEXT is all of it, one line
    expect "$@"
    [ "$(cat "$2.txt")" = "$3" ] && [ "$(wc -l <"$2.txt")" = 1 ] ||
        fail "stf-sim ${*:5}: its $2 is not the one line '$3': $(od -c "$2.txt")"
}

printf 'load\nfrobnicate\n' >wrong.stf
# The simulator never connects a connected gauge again: the stand-in host refuses it.
printf 'load\ngauge g\nconnect g\nconnect g\n' >twice.stf
printf 'load\ngauge g\nconnect g\nservice g 14\n' >twice_by_number.stf
touch plain-file
expect 0 out "Exit codes:" -- --help
expect_all 0 out "stf-sim $version" -- --version
expect 2 err "--bogus" -- --bogus "$good"
expect 2 err "unknown option '--versoin'; did you mean --version?" -- --versoin
expect 2 err "unknown option '-V'; the options are --help" -- -V "$good"
# A module that can't be loaded is the command line's fault, named with the reason in words.
printf 'load\n' >load.stf
expect 2 err "--module $work/none.so: no such file" -- --module "$work/none.so" load.stf
expect 2 err "--module $work/plain-file: not a Linux shared library" -- --module plain-file load.stf
sed 's/libSimConnect\.so/libSimConnecX.so/' "$module" >needs-missing.so
expect 2 err "needs libSimConnecX.so, which is nowhere to be found" -- --module needs-missing.so \
    load.stf
! grep -q "load.stf:" err.txt && [ ! -s out.txt ] ||
    fail "a module that can't be loaded was blamed on the scenario: $(cat out.txt err.txt)"
expect 2 err "SCENARIO is required" --
expect 2 err "SCENARIO: is empty" -- ""
expect 2 err "--workdir: is empty" -- --workdir "" "$good"
expect 2 err "--module excludes --dll" -- --dll x.dll --module "$module" "$good"
expect 2 err "missing.stf" -- --module "$module" missing.stf
expect 2 err "wrong.stf:2: unknown command 'frobnicate'" -- --check --module "$module" wrong.stf
grep -qF "stf-sim: the scenario was not run" err.txt && [ ! -s out.txt ] ||
    fail "a scenario refused before its first step: $(cat out.txt err.txt)"
expect 2 err "twice.stf:4: gauge g is connected already" -- --module "$module" twice.stf
expect 2 err "twice_by_number.stf:4: gauge g is connected already" -- --module "$module" \
    twice_by_number.stf
expect 0 out "expectations: " -- --module "$module" "$scenarios/unmet.stf"
expect 1 out "1 failed" -- --check --module "$module" "$scenarios/unmet.stf"
expect 0 out "0 failed" -- --check --module "$module" "$good"
expect 0 out "workdir $TMPDIR/stf-sim-" -- --module "$module" "$good"

# --trace: the steps and their verdicts without the calls, a repeated step once with its count;
# or only the failed expectations and the summary, in a few lines however long the run.
expect 2 err "--trace: 'bogus' is no level: calls, steps or verdicts" -- --trace bogus "$good"
expect 0 out "> service main pre-update 70  (70 times)" -- --trace steps --module "$module" "$good"
grep -qF "  ok      expect keys 66379=0" out.txt || fail "--trace steps printed no verdict"
! grep -q "^    aircraft_varget" out.txt || fail "--trace steps printed the calls"
expect 0 out "> service main pre-update 70" -- --trace calls --module "$module" "$good"
[ "$(grep -c "aircraft_varget(1001, 101, 0) -> 28" out.txt)" -ge 71 ] ||
    fail "--trace calls did not print each pre-update's calls"
expect 1 out "1 failed" -- --check --trace verdicts --module "$module" "$scenarios/unmet.stf"
[ "$(grep -c . out.txt)" = 2 ] && grep -q "^  FAILED  " out.txt ||
    fail "--trace verdicts printed more than the failure and the summary: $(cat out.txt)"
printf 'load\ngauge g\nconnect g\nservice g pre-update 1000000\n' >long.stf
expect 0 out "0 expectations: 0 held, 0 failed" -- --trace verdicts --module "$module" long.stf
[ "$(wc -l <out.txt)" -le 3 ] || fail "--trace verdicts on a long run: $(head -5 out.txt)"

# --workdir names an existing folder; nothing is created for one that isn't.
expect 2 err "--workdir $work/no/such/dir: no such folder" -- --module "$module" \
    --workdir "$work/no/such/dir" "$good"
[ ! -e "$work/no" ] || fail "--workdir created a missing folder"
expect 2 err "--workdir plain-file: it is a file, not a folder" -- --module "$module" \
    --workdir plain-file "$good"
mkdir kept
expect 0 out "workdir kept" -- --module "$module" --workdir kept "$good"
source "$here/stf_sim_user_files.sh"
workdir_checks --module "$module"
device_name_checks --module "$module"

# A long run, stopped by a signal to stf-sim or by the death of the run itself.
# interrupt SIGNAL WHO CODE: WHO is stf-sim or its run. Job control, so that the background job
# keeps SIGINT as a terminal's Ctrl-C would find it, not ignored.
set -m
interrupt() {
    local signal=$1 who=$2 code=$3
    "$stf_sim" --module "$module" "$scenarios/long_run.stf" >out.txt 2>err.txt &
    local pid=$! target
    # Started once its save has made the state file: a busy machine may take seconds to get there,
    # and the folder alone (or a writer's lock file in it) comes before the save is done.
    local saved="$TMPDIR/stf-sim-*/Vornal/TK247/TK-247 Long.qnst"
    for _ in $(seq 200); do
        compgen -G "$saved" >/dev/null && break
        sleep 0.1
    done
    compgen -G "$saved" >/dev/null || fail "the long run did not start: $(cat out.txt err.txt)"
    target=$pid
    if [ "$who" = run ]; then
        target=$(pgrep -P "$pid") || fail "stf-sim has no run process"
    fi
    kill -s "$signal" "$target"
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" = "$code" ] || fail "SIG$signal to the $who: stf-sim exited with $rc, not $code"
    leftovers "SIG$signal to the $who"
}
interrupt INT stf-sim 130
interrupt TERM stf-sim 143
interrupt HUP stf-sim 129
# A run killed outright stands for a crash: no handler in it, not even a sanitizer's, can catch it.
interrupt KILL run 137
grep -qF "the run died of signal 9" err.txt || fail "a run that died was not reported: $(cat err.txt)"
echo "stf-sim command line: all checks held"
