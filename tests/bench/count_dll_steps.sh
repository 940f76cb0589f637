#!/usr/bin/env bash
# The real DLL's instructions per stick event, and the 32-bit floor's, single-stepped under gdb
# on qn_bench_steps.exe under Wine. Prints `AXIS VALUE|module|floor` per event; with --list,
# then the first event's instructions as they were executed, one a line.
#   count_dll_steps.sh WINDOWS_BUILD RUN_WINE [--list]
set -euo pipefail
windows=$1 run_wine=$2
if [ "${3:-}" = --list ]; then
    export QN_STEPS_LIST=1
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-steps-XXXXXX")
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/go"
# The program's input is the FIFO, opened for writing by the debugger once it has attached.
"$run_wine" "$windows/qn_bench_steps.exe" "$windows/QN_247_STF.dll" <"$work/go" >"$work/out" 2>"$work/err" &
program_pid=$!
exec 3>"$work/go"  # keeps the FIFO open, so that the program's open of it returns
for _ in $(seq 600); do
    grep -q '^ready' "$work/out" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q '^ready' "$work/out"; then
    echo "qn_bench_steps.exe never got ready:" >&2
    cat "$work/err" >&2
    exit 1
fi
tr -d '\r' <"$work/out" >"$work/plan"
# The Wine process that runs the program (the one whose command line names it).
unix_pid=$(pgrep -n -f 'qn_bench_steps\.exe') || { echo "can't find the program's process" >&2; exit 1; }
steps="$(awk '/^image/ { printf "%s %s %s ", $2, $3, $4 } /^marks/ { printf "marks %s %s ", $2, $3 }' "$work/plan")fifo $work/go"
QN_STEPS=$steps gdb -q -p "$unix_pid" -batch -x "$here/count_dll_steps.py" >"$work/gdb" 2>"$work/gdb.err" || true
exec 3>&-
wait "$program_pid" || true
program_pid=
if ! grep -q '^events ' "$work/gdb"; then
    echo "gdb counted nothing:" >&2
    cat "$work/gdb.err" >&2
    exit 1
fi
# Each event of the module beside the floor's event of the same axis and value.
awk 'FNR == NR { if ($1 == "event") { who[++n] = $2; what[n] = $3 " " $4 } next }
     $1 == "event" && $3 == who[$2] { count[who[$2], what[$2]] = $4; if (!(what[$2] in seen)) { seen[what[$2]]; order[++m] = what[$2] } }
     END { for (i = 1; i <= m; i++) printf "%s|%d|%d\n", order[i], count["module", order[i]], count["floor", order[i]] }' \
    "$work/plan" "$work/gdb"
sed -n 's/^path //p' "$work/gdb"
