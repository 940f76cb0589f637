#!/usr/bin/env bash
# Every line of refused_lines.txt is refused before the first step: stf-sim exits with 2, prints
# the message as `stf-sim: FILE:LINE: ...` on stderr and that the scenario was not run, and
# nothing on stdout. A scenario starting with
# a byte-order mark is refused the same way.
# Each is played in a working folder two folders deep inside this check's own, and @OWN@ in a line
# and its message stands for this check's own folder (@OWN\@ for it with backslashes): a path that
# leads out, or an absolute one, names a place of the check's own, so that a stf-sim whose refusal
# were gone would write there and never into a file of the machine's.
# Usage: check_refused.sh TABLE STF-SIM-COMMAND...
set -uo pipefail
table=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
scenario=$work/refused.stf
workdir=$work/play/run
mkdir -p "$workdir"
own_backslashed=${work//\//\\}

check() {  # LINE-NUMBER MESSAGE CASE
    local line=$1 message=$2 case=$3 stdout stderr code
    stdout=$("${runner[@]}" --check --workdir "$workdir" "$scenario" 2>"$work/stderr" | tr -d '\r')
    code=${PIPESTATUS[0]}
    stderr=$(tr -d '\r' <"$work/stderr")
    local problem=""
    [ "$code" = 2 ] || problem="exit code $code, not 2"
    grep -qF -- "$message" <<<"$stderr" || problem="$problem; no message: $message"
    grep -q -- "^stf-sim: .*refused.stf:$line: " <<<"$stderr" || problem="$problem; not at line $line"
    grep -q '^> ' <<<"$stdout" && problem="$problem; a step ran"
    [ -z "$stdout" ] || problem="$problem; it printed on stdout"
    grep -qF "stf-sim: the scenario was not run" <<<"$stderr" ||
        problem="$problem; it did not say the scenario was not run"
    if [ -n "$problem" ]; then
        echo "FAILED: $case: ${problem#; }"
        echo "  stdout: $stdout"
        echo "  stderr: $stderr"
        failed=1
    fi
}

runner=("$@")
while IFS= read -r entry; do
    case $entry in '#'* | '') continue ;; esac
    line=${entry%%=>*}
    line=${line%"${line##*[! ]}"}
    message=${entry#*=> }
    line=${line//@OWN\\@/"$own_backslashed"} message=${message//@OWN\\@/"$own_backslashed"}
    line=${line//@OWN@/"$work"} message=${message//@OWN@/"$work"}
    printf 'load\ngauge g\n%s\n' "$line" >"$scenario"
    check 3 "$message" "$line"
done <"$table"

printf '\xef\xbb\xbfload\n' >"$scenario"
check 1 "byte-order mark" "a byte-order mark"

[ "$failed" = 0 ] && echo "every line was refused before the first step"
exit "$failed"
