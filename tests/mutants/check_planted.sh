#!/usr/bin/env bash
# The mutation runner on a project of three mutants, copied into a folder of the test's own: the
# mutant its test sees is killed, the two it can't see survive and are printed as survivors, the
# score is the last line, every mutant is in the table, and the project's files are as they were;
# then a run whose mutant makes the test write into the folder watched in place of /dev stops; then
# one whose copy can't be written back stops, saying why; then
# a project of two builds, each testing what changes it; then a project whose every mutant a
# quick test kills beside slow ones: the killing test runs first, and the run ends at its failure.
#   check_planted.sh RUNNER
set -euo pipefail
runner=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-mutants-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here/planted" "$work/project"
before=$(cd "$work/project" && find . -type f -exec sha256sum {} + | sort)
status=0
# The tests run in the copy's root; the folder of the copies must let every user in, as a
# checkout does, or the tests that run programs as an unprivileged user would skip.
MUTANTS_FILES='src/*.cpp' MUTANTS_JOBS=2 MUTANTS_OUT="$work/out" python3 "$runner" \
    --project "$work/project" --no-windows \
    --native-tests 'test "$(stat -c %a ..)" = 755 && ctest --test-dir build/native -L native --timeout {timeout}' \
    >"$work/log" 2>&1 || status=$?
cat "$work/log"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "the runner exited with $status"
grep -qx 'src/limits.cpp:4: if (value > limit) { -> if (value >= limit) {' "$work/log" ||
    fail "the mutant at the limit, which the test never reaches, is not printed as a survivor"
grep -qx 'src/limits.cpp:11: return a + b; -> return a - b;' "$work/log" ||
    fail "the mutant of the function no test calls is not printed as a survivor"
grep -q '^src/limits.cpp:4: if (value > limit) { -> if (value < limit) {$' "$work/log" &&
    fail "the mutant the test sees is printed as a survivor"
printf 'src/limits.cpp\t4\t15\trelational\tkilled\t' >"$work/killed"
grep -qF "$(cat "$work/killed")" "$work/out/mutants.tsv" || fail "the table does not have the killed mutant as killed"
[ "$(grep -c '^src/limits.cpp' "$work/out/mutants.tsv")" -eq 3 ] || fail "the table does not have the three mutants"
[ "$(tail -n 1 "$work/log")" = 'mutation score: 33.3% (killed or timed out, of those that built)' ] ||
    fail "the last line is not the score of 1 killed of 3 built"
after=$(cd "$work/project" && find . -type f -exec sha256sum {} + | sort)
[ "$before" = "$after" ] || fail "the project's files changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
echo "the runner killed what its test sees and kept the rest as survivors"

# The watch: with the mutant of the sum, the test writes a name into the folder watched in place
# of /dev; the run must stop there, naming the mutant and the name, and say so in its exit code.
mkdir "$work/devices"
ln -s nowhere "$work/devices/zero"
status=0
PLANTED_DEVICES="$work/devices" MUTANTS_DEVICES="$work/devices" MUTANTS_FILES='src/*.cpp' \
    MUTANTS_JOBS=1 MUTANTS_OUT="$work/out2" python3 "$runner" --project "$work/project" --no-windows \
    --native-tests 'ctest --test-dir build/native -L native --timeout {timeout}' >"$work/log2" 2>&1 || status=$?
cat "$work/log2"
[ "$status" -eq 3 ] || fail "a run whose test wrote into the watched folder exited with $status, not 3"
grep -qxF "make mutants: stopped: the devices changed while testing src/limits.cpp:11: return a + b; -> return a - b;: $work/devices/planted-by-a-mutant appeared" "$work/log2" ||
    fail "the stopped run does not name the mutant and what changed"
echo "the runner stopped when a mutant's test wrote into the watched folder"

# A copy that can't be written back (here the mutant's test puts a folder where the source was,
# as a full disk would refuse the write): the run stops, says why and where, and gives no score.
cp -r "$here/planted" "$work/breaking"
status=0
PLANTED_BREAK_COPY=1 MUTANTS_FILES='src/*.cpp' MUTANTS_JOBS=1 MUTANTS_OUT="$work/out5" python3 "$runner" \
    --project "$work/breaking" --no-windows \
    --native-tests 'ctest --test-dir build/native -L native --timeout {timeout}' >"$work/log5" 2>&1 || status=$?
cat "$work/log5"
[ "$status" -eq 3 ] || fail "a run whose copy can't be written exited with $status, not 3"
grep -q "^make mutants: stopped: can't go on in .* after src/limits.cpp:11: return a + b; -> return a - b;: .*Is a directory" "$work/log5" ||
    fail "the stopped run does not say where it can't go on, after which mutant, and why"
grep -q '^mutation score' "$work/log5" && fail "a run cut short gives a score"
grep -q 'Traceback' "$work/log5" && fail "a run cut short prints a traceback"
echo "the runner stopped, saying why, when its copy could not be written"

# Two builds: the other one (as the Windows one) tests the mutants of its own `#if` branch, which
# leave the first build's objects as they were, and the mutants the first build's tests let
# through; a line neither build compiles is the same code.
cp -r "$here/planted_two_builds" "$work/two"
status=0
MUTANTS_FILES='src/*.cpp' MUTANTS_JOBS=1 MUTANTS_OUT="$work/out3" python3 "$runner" --project "$work/two" \
    --native-configure 'cmake -S . -B build/native -G Ninja' \
    --native-tests 'ctest --test-dir build/native -L native --timeout {timeout}' \
    --windows-configure 'cmake -S . -B build/other -G Ninja -DOTHER_BUILD=ON' --windows-folder build/other \
    --windows-tests 'ctest --test-dir build/other -L native --timeout {timeout}' >"$work/log3" 2>&1 || status=$?
cat "$work/log3"
[ "$status" -eq 0 ] || fail "the run of two builds exited with $status"
row() { grep -F "$(printf '%s\t' "$@")" "$work/out3/mutants.tsv" >/dev/null; }
row src/both.cpp 5 12 boundary+1 killed windows || fail "the other branch's mutant is not killed by the other build"
row src/both.cpp 7 12 boundary+1 killed native || fail "the first branch's mutant is not killed by the first build"
row src/both.cpp 12 18 arithmetic killed windows ||
    fail "the mutant the first build lets through is not killed by the other"
row src/both.cpp 17 12 boundary+1 "same code" || fail "the line neither build compiles is not the same code"
[ "$(tail -n 1 "$work/log3")" = 'mutation score: 100% (killed or timed out, of those that built)' ] ||
    fail "the last line is not the score of every built mutant caught"
echo "each build tested the mutants that changed it"

# Every mutant of planted_order is killed by its quick test, `catches`, beside two tests that sleep
# 10 s and pass, two tests at a time. ctest starts the costlier slow ones first, so the first
# mutant waits for one; after that the killing test runs first and the run ends at its failure, the
# slow test beside it cut short, and asked to end first, so that its script removes what it made:
# no later mutant waits 10 s, and nothing is left in the run's temporary folder.
cp -r "$here/planted_order" "$work/order"
mkdir "$work/order-tmp"
status=0
TMPDIR="$work/order-tmp" MUTANTS_FILES='src/*.cpp' MUTANTS_JOBS=1 MUTANTS_OUT="$work/out4" python3 "$runner" --project "$work/order" \
    --no-windows --native-configure 'cmake -S . -B build/native -G Ninja' \
    --native-tests 'ctest --test-dir build/native -L native -j 2 --timeout {timeout}' >"$work/log4" 2>&1 ||
    status=$?
cat "$work/log4"
[ "$status" -eq 0 ] || fail "the run of planted_order exited with $status"
killed=$(awk -F'\t' '$5 == "killed"' "$work/out4/mutants.tsv" | wc -l)
waited=$(awk -F'\t' '$5 == "killed" && $7 >= 5' "$work/out4/mutants.tsv" | wc -l)
[ "$killed" -ge 5 ] || fail "only $killed of planted_order's mutants were killed"
[ "$waited" -le 1 ] || fail "$waited killed mutants waited for a slow test, not just the first"
# The slow test cut short is asked to end, and its script removes what it made.
left=$(find "$work/order-tmp" -maxdepth 1 -name 'planted-slow.*' | wc -l)
[ "$left" -eq 0 ] || fail "$left folders of slow tests cut short were left behind"
echo "after the first, each mutant's run began with the test that kills and ended at its failure"
