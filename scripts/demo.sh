#!/usr/bin/env bash
# make demo: plays scenarios/default.stf with --check on the native module and on the real DLL
# under Wine, each in a working folder kept under build/demo, shows the steps and their verdicts,
# the state file the flight saved, and whether the two builds printed the same trace.
set -uo pipefail
cd "$(dirname "$0")/.."
scenario=scenarios/default.stf
demo=build/demo
state="Vornal/TK247/Vornal TK-247 Police.qnst"
rm -rf "$demo"
mkdir -p "$demo/native" "$demo/windows"
body() { sed '1,/^$/d' "$1"; }  # the trace past its header, which names the module and folder
# Each step on one line with the number of its expectations that held; anything else under a
# step (a failed expectation, a file the step wrote) stays in full beneath it.
held() {
    awk 'function flush() { if (step != "") print step (n ? "  (" n " held)" : "") rest; step = ""; rest = ""; n = 0 }
         /^> / { flush(); step = $0; next }
         /^  ok / && step != "" { n++; next }
         step != "" && !/^$/ { rest = rest "\n" $0; next }
         { flush(); print }
         END { flush() }'
}

echo "== building both targets (the build's own output: $demo.build.log)"
mkdir -p build
if ! { cmake --preset windows && cmake --build --preset windows && cmake --preset native &&
    cmake --build --preset native; } >"$demo.build.log" 2>&1; then
    cat "$demo.build.log"
    echo "== the build failed"
    exit 1
fi

echo "== $scenario on the native module, in $demo/native: each step, and how many of its"
echo "   expectations held (--trace steps shows them all):"
build/native/stf-sim --check --trace steps --workdir "$demo/native" "$scenario" | held
native=${PIPESTATUS[0]}
# The whole traces, every call, for the comparison and for reading afterwards. The native folder
# holds the state file the first run saved, which the scenario's own replaces: --overwrite.
build/native/stf-sim --check --workdir "$demo/native" --overwrite "$scenario" >"$demo/native.trace"
build/native/stf-sim --check --dll build/windows/QN_247_STF.dll --workdir "$demo/windows" \
    "$scenario" >"$demo/windows.trace"
windows=$?

echo
echo "== the same on the real QN_247_STF.dll under Wine, in $demo/windows:"
tail -n 1 "$demo/windows.trace"
echo
echo "== the state file the flight saved, $demo/native/$state:"
build/native/qnst show "$demo/native/$state"
echo
if diff --strip-trailing-cr <(body "$demo/native.trace") <(body "$demo/windows.trace") >/dev/null; then
    echo "== both builds printed the same trace, $(body "$demo/native.trace" | wc -l) lines:" \
        "$demo/native.trace and $demo/windows.trace"
else
    echo "== the two builds printed DIFFERENT traces: diff $demo/native.trace $demo/windows.trace"
    exit 1
fi
[ "$native" = 0 ] && [ "$windows" = 0 ] || exit 1
