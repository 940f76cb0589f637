#!/usr/bin/env bash
# Every row of the table is a scenario, its lines joined by " | ", and after "=>" the notes that
# playing it must print, each once, and no other: "STEP: TEXT" for a note on the step STEP
# (printed under it as `    note: TEXT`, or at --trace verdicts as `  note: line N: TEXT`),
# "line N: TEXT" for a note of the run's end (printed as `note: line N: TEXT`), or "no note". Each
# row is played at every trace level (calls, steps, verdicts), and at each the same notes must be
# printed for the same steps.
# Usage: check_notes.sh TABLE STF-SIM-COMMAND...
set -uo pipefail
table=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenario=$work/notes.stf
failed=0

# The notes of a trace at a level, as the table writes them, one a line, sorted. A step's note
# stands under the step at the calls and steps levels; at the verdicts level, which shows no steps,
# it names the step's line. A line that mentions a note in any other way is kept as it stands, so
# that it can't match.
notes_of() {  # LEVEL SCENARIO < TRACE
    awk -v level="$1" '
        NR == FNR { line[FNR] = $0; next }
        level != "verdicts" && /^> / { step = substr($0, 3); sub(/  \([0-9]+ times\)$/, "", step); next }
        level != "verdicts" && /^    note: / { print step ": " substr($0, 11); next }
        level == "verdicts" && /^  note: line [0-9]+: / {
            rest = substr($0, 14); n = rest + 0; sub(/^[0-9]+: /, "", rest)
            print line[n] ": " rest; next
        }
        /^note: line/ { print substr($0, 7); next }
        /note:/ { print "misplaced: " $0 }
    ' "$2" - | LC_ALL=C sort
}

while IFS= read -r row; do
    case $row in '#'* | '') continue ;; esac
    lines=${row%% => *}
    wanted=${row#* => }
    # The scenario's lines, one a line.
    printf '%s\n' "${lines// | /$'\n'}" >"$scenario"
    if [ "$wanted" = "no note" ]; then
        : >"$work/wanted"
    else
        printf '%s\n' "${wanted// => /$'\n'}" | LC_ALL=C sort >"$work/wanted"
    fi
    for level in calls steps verdicts; do
        "$@" --trace "$level" "$scenario" >"$work/out.raw" 2>"$work/err.txt"
        code=$?
        tr -d '\r' <"$work/out.raw" | notes_of "$level" "$scenario" >"$work/found"
        problem=""
        [ "$code" = 0 ] || problem="exit code $code: $(tr -d '\r' <"$work/err.txt")"
        if ! diff -u "$work/wanted" "$work/found" >"$work/diff"; then
            problem="$problem$(tail -n +3 "$work/diff")"
        fi
        if [ -n "$problem" ]; then
            echo "FAILED at --trace $level: $lines"
            echo "$problem"
            failed=1
        fi
    done
done <"$table"
[ "$failed" = 0 ] && echo "every row printed its notes at every level, and no other"
exit "$failed"
