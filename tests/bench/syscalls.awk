# The system calls between the markers that qn_bench_counts writes around each measured event,
# read from `strace -f` output: prints `PATH|CALLS|NAMES` (each call's name with its count).
/write\(-1, "qn-bench< / { s = $0; sub(/.*qn-bench< /, "", s); sub(/".*/, "", s); path = s; inside = 1; next }
/write\(-1, "qn-bench> / { inside = 0; next }
inside && /^[0-9]+ +[a-z_0-9]+\(/ {
    call = $2; sub(/\(.*/, "", call); calls[path]++; named[path, call]++
    if (!((path, call) in seen)) { seen[path, call] = 1; order[path] = order[path] " " call }
}
END {
    for (path in calls) {
        n = split(order[path], list, " "); text = ""
        for (i = 1; i <= n; i++) text = text (i > 1 ? " " : "") list[i] "=" named[path, list[i]]
        print path "|" calls[path] "|" text
    }
}
