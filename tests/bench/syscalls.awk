# The system calls between the markers that qn_bench_counts writes around each measured event,
# read from `strace -f` output: prints `PATH|CALLS|NAMES|FIRST` (each call's name with its count
# over all the path's events, and the calls of its first event in order).
/write\(-1, "qn-bench< / { s = $0; sub(/.*qn-bench< /, "", s); sub(/".*/, "", s); path = s; inside = 1; events[path]++; next }
/write\(-1, "qn-bench> / { inside = 0; next }
inside && /^[0-9]+ +[a-z_0-9]+\(/ {
    call = $2; sub(/\(.*/, "", call); calls[path]++; named[path, call]++
    if (!((path, call) in seen)) { seen[path, call] = 1; order[path] = order[path] " " call }
    if (events[path] == 1) first[path] = first[path] (first[path] == "" ? "" : " ") call
}
END {
    for (path in calls) {
        n = split(order[path], list, " "); text = ""
        for (i = 1; i <= n; i++) text = text (i > 1 ? " " : "") list[i] "=" named[path, list[i]]
        print path "|" calls[path] "|" text "|" first[path]
    }
}
