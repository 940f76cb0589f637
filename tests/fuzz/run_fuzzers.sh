#!/usr/bin/env bash
# Runs fuzz targets side by side, each for a bounded time, and fails on any finding: a crash, a
# sanitizer's report, a leak, a failed check, a timeout, running out of memory, or an input that
# took seconds. (libFuzzer's timer interrupts a call that blocks, a read of a FIFO say, every
# half timeout; the call then fails and the input only looks slow. No input of these targets
# takes even one second otherwise.)
#
#   run_fuzzers.sh [--seconds N] [--build DIR] [--work DIR] [TARGET...]
#
# TARGETs are programs in the build folder (default build/fuzz): every fuzz_* program there when
# none is named. Each runs for N seconds (default: $FUZZ_SECONDS, else 30) on its committed
# seeds (tests/fuzz/corpus/NAME, NAME being TARGET without its fuzz_, and the repository's
# folders that corpus/NAME.folders lists, one a line) and past findings
# (tests/fuzz/regressions/NAME), which it only reads, and on a corpus of its own in the work
# folder (default BUILD/fuzz-run), which grows from run to run. A finding's input is kept in
# WORK/findings/TARGET/. Per target, a dictionary (tests/fuzz/dictionaries/NAME.dict) and extra
# libFuzzer flags, one a line (tests/fuzz/options/NAME), are used when present. The targets' scratch folders lie in memory
# (/dev/shm) where there is such a place, for the module's saves flush every file to disk.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-30}
build=$here/../../build/fuzz
work=
targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --seconds | --build | --work)
            [ $# -ge 2 ] || { echo "run_fuzzers.sh: $1 takes a value" >&2; exit 2; }
            case $1 in
                --seconds) seconds=$2 ;;
                --build) build=$2 ;;
                --work) work=$2 ;;
            esac
            shift 2
            ;;
        -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "run_fuzzers.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
# libFuzzer takes 0 seconds for no limit at all.
case $seconds in
    '' | *[!0-9]* | 0*) echo "run_fuzzers.sh: --seconds takes a whole number from 1, not '$seconds'" >&2; exit 2 ;;
esac
[ -d "$build" ] || { echo "run_fuzzers.sh: no build folder $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
work=${work:-$build/fuzz-run}
mkdir -p "$work" && work=$(cd "$work" && pwd)
# Two runs in one work folder would write each other's logs and corpora.
exec 9>"$work/.running"
flock -n 9 || { echo "run_fuzzers.sh: another run is using $work" >&2; exit 2; }
if [ ${#targets[@]} -eq 0 ]; then
    while IFS= read -r program; do
        targets+=("$(basename "$program")")
    done < <(find "$build" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
fi
[ ${#targets[@]} -gt 0 ] || { echo "run_fuzzers.sh: no fuzz_* programs in $build" >&2; exit 2; }

scratch=$work/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/qn-fuzz-XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
fi

for target in "${targets[@]}"; do
    [ -x "$build/$target" ] || { echo "run_fuzzers.sh: no program $build/$target" >&2; exit 2; }
    rm -rf "$work/findings/$target" "$scratch/$target"
    mkdir -p "$work/corpus/$target" "$work/findings/$target" "$scratch/$target" "$work/logs"
    flags=(-max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -report_slow_units=2
           -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/$target/")
    name=${target#fuzz_}
    [ -f "$here/dictionaries/$name.dict" ] && flags+=(-dict="$here/dictionaries/$name.dict")
    if [ -f "$here/options/$name" ]; then
        while IFS= read -r flag; do
            [ -n "$flag" ] && flags+=("$flag")
        done <"$here/options/$name"
    fi
    corpora=("$work/corpus/$target")
    for seeds in "$here/corpus/$name" "$here/regressions/$name"; do
        [ -d "$seeds" ] && corpora+=("$seeds")
    done
    if [ -f "$here/corpus/$name.folders" ]; then
        while IFS= read -r folder; do
            [ -n "$folder" ] && corpora+=("$here/../../$folder")
        done <"$here/corpus/$name.folders"
    fi
    echo "fuzzing $target for ${seconds}s"
    (
        cd "$scratch/$target" &&
            TMPDIR="$scratch/$target" "$build/$target" "${flags[@]}" "${corpora[@]}" \
                >"$work/logs/$target.log" 2>&1
        echo $? >"$work/logs/$target.rc"
    ) &
done
wait

status=0
printf '\n%-28s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for target in "${targets[@]}"; do
    log=$work/logs/$target.log
    rc=$(cat "$work/logs/$target.rc" 2>/dev/null || echo '?')
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")
    findings=$(find "$work/findings/$target" -type f | sort)
    result=clean
    if [ "$rc" != 0 ] || [ -n "$findings" ]; then
        result="FINDING (exit $rc)"
        status=1
    fi
    printf '%-28s %12s %8s %8s %8s  %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" \
        "${corpus:-?}" "$result"
done
for target in "${targets[@]}"; do
    rc=$(cat "$work/logs/$target.rc" 2>/dev/null || echo '?')
    findings=$(find "$work/findings/$target" -type f | sort)
    if [ "$rc" != 0 ] || [ -n "$findings" ]; then
        echo
        slow=
        grep -q '/slow-unit-' <<<"$findings" && slow=" (an input that took seconds: did a call block?)"
        echo "FINDING $target: exit $rc$slow; input kept: ${findings:-none}"
        echo "  replay: $build/$target ${findings:-INPUT}"
        echo "  the end of its log ($work/logs/$target.log):"
        grep -v '^#[0-9]' "$work/logs/$target.log" | tail -40 | sed 's/^/    /'
    fi
done
exit $status
