# The self cost (instructions) of one object's functions in each callgrind dump, read from files
# written with --compress-strings=no --compress-pos=no: prints `WHO|PATH|INSTRUCTIONS` for the
# dump named "WHO PATH", WHO being module or floor, counting QN_247_STF.so or qn_bench_floor.so.
# A call's cost line (after calls=) is the callee's inclusive cost and is not the caller's own.
FNR == 1 { if (name != "") report(); name = ""; total = 0; object = ""; fnObject = ""; afterCall = 0 }
/^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); name = $0; next }
/^ob=/ { object = substr($0, 4); next }
/^fn=/ { fnObject = object; next }
/^calls=/ { afterCall = 1; next }
/^[0-9+*-]/ {
    if (afterCall) { afterCall = 0; next }
    if (fnObject ~ wanted()) total += $2
    next
}
function wanted() { return name ~ /^module / ? "/QN_247_STF\\.so$" : "/qn_bench_floor\\.so$" }
function report(  who, path) {
    who = name; sub(/ .*/, "", who); path = name; sub(/^[a-z]+ /, "", path)
    print who "|" path "|" total
}
END { if (name != "") report() }
