#!/usr/bin/env bash
# The benchmark's one table: for each path, the module's instructions per event (callgrind, the
# module's object alone) beside its floor's, the panel and SimConnect calls, the allocations and
# the system calls per event; the times of the stick event, the trim step and the pre-update
# beside their floors natively and on the real DLL under Wine; one pipe round trip; the real DLL's
# stick events single-stepped under gdb beside the 32-bit floor's.
#   run_bench.sh NATIVE_BUILD WINDOWS_BUILD RUN_WINE
set -euo pipefail
native=$1 windows=$2 run_wine=$3
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/qn-bench-out-XXXXXX")
trap 'rm -rf "$out"' EXIT
module=$native/QN_247_STF.so

valgrind --tool=callgrind --collect-atstart=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$out/cg.out" "$native/qn_bench_callgrind" "$module" 2>"$out/valgrind.log"
awk -f "$here/callgrind_self.awk" "$out"/cg.out.* >"$out/instructions"

strace -f -qq -s 128 -o "$out/strace" "$native/qn_bench_counts" "$module" >"$out/counts"
awk -f "$here/syscalls.awk" "$out/strace" >"$out/syscalls"

"$native/qn_bench_time" "$module" >"$out/time.native"
"$native/qn_bench_own_time" "$module" >"$out/time.own"
"$run_wine" "$windows/qn_bench_time.exe" "$windows/QN_247_STF.dll" | tr -d '\r' >"$out/time.wine"
# A debugger may not be let attach here (a kernel that lets a process trace only its own
# children): the table is printed without those lines, and says why.
if ! "$here/count_dll_steps.sh" "$windows" "$run_wine" >"$out/steps" 2>"$out/steps.err"; then
    : >"$out/steps"
fi

awk -F'|' -v out="$out" -v stepsError="$(head -c 300 "$out/steps.err" | tr '\n' ' ')" '
    FILENAME ~ /instructions$/ { ins[$1, $2] = $3; next }
    FILENAME ~ /syscalls$/ { sys[$1] = $2; sysNames[$1] = $3; next }
    FILENAME ~ /time.native$/ { if ($1 == "round trip") trip = $2; else { tn[$1] = $2; tnf[$1] = $3 }; next }
    FILENAME ~ /time.wine$/ { tw[$1] = $2; twf[$1] = $3; next }
    FILENAME ~ /time.own$/ { if ($1 == "round trip") ownTrip = $2; else { own = $2; ownFloor = $3 }; next }
    FILENAME ~ /steps$/ { stepLabel[++steps] = $1; stepModule[steps] = $2; stepFloor[steps] = $3; next }
    FILENAME ~ /counts$/ { order[++n] = $1; events[$1] = $2; host[$1] = $3; sent[$1] = $4; alloc[$1] = $5; next }
    END {
        printf "%-28s %10s %8s %6s %6s %6s %6s %-34s\n", "path (per event)", "module Ir", "floor Ir", "ratio", "panel", "sent", "alloc", "system calls"
        for (i = 1; i <= n; i++) {
            p = order[i]; e = events[p]
            m = ins["module", p] / e; f = ins["floor", p] / e
            s = (p in sys) ? sys[p] / e : 0
            printf "%-28s %10.1f %8.1f %6.2f %6.2f %6.2f %6.2f %-34s\n", p, m, f, (f > 0 ? m / f : 0), host[p] / e, sent[p] / e, alloc[p] / e, sprintf("%.2f %s", s, (p in sysNames) ? "(" sysNames[p] ", all events)" : "")
        }
        printf "\n%-28s %12s %12s %6s %12s %12s %6s\n", "time (ns per event)", "native mod", "native floor", "ratio", "Wine mod", "Wine floor", "ratio"
        for (p in tn) printf "%-28s %12.1f %12.1f %6.2f %12.1f %12.1f %6.2f\n", p, tn[p], tnf[p], tn[p] / tnf[p], tw[p], twf[p], tw[p] / twf[p]
        printf "\npipe round trip between two processes: %.1f ns; stick event / round trip: %.3f\n", trip, tn["stick event"] / trip
        printf "stick event, the module\047s own code (its dispatch routine called directly, the transmission only\n"
        printf "counted): %.2f ns, floor %.2f ns (ratio %.2f); a pipe round trip in the same run: %.1f ns, %.0f times the event\n", own, ownFloor, own / ownFloor, ownTrip, ownTrip / own
        printf "\n%-28s %10s %8s %6s\n", "the real DLL under Wine", "module", "floor", "ratio"
        for (i = 1; i <= steps; i++) printf "%-28s %10d %8d %6.2f\n", "stick event, " stepLabel[i], stepModule[i], stepFloor[i], stepModule[i] / stepFloor[i]
        if (steps == 0) printf "not counted: %s\n", stepsError
        else printf "(instructions executed in the module\047s image and in the 32-bit floor\047s, single-stepped under gdb)\n"
    }' "$out/instructions" "$out/syscalls" "$out/time.native" "$out/time.wine" "$out/time.own" "$out/steps" "$out/counts"
