#!/usr/bin/env bash
# What stf-sim opens to show what a step changed: only what a step can change (the aircraft's
# state file and the temporary files beside it), however many other files the working folder
# holds. One flight is flown twice, in a folder with no other file and in one with 2000 beside the
# state file and 100 elsewhere: it must open exactly as often in both, never one of the others, and
# (natively, where each step's line marks its start) hold no file of the folder open when a step
# begins. Natively the kernel's tracer counts the opens; with a runner (Wine), Wine's own trace of
# the files the program opens, folders (which a lookup of a name's case opens) counted apart. The
# trace still shows every change: the state file rewritten and the leftover the save removed;
# natively, with the state file a link, the file it names and the leftover beside that; on Windows,
# with the folders and files named in another case, under the names they have.
#   check_stf_sim_step_files.sh STF_SIM MODULE [RUNNER]
set -euo pipefail
stf_sim=$1
module=$2
runner=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# On stderr, which a failure inside a count's command substitution still reaches.
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

{
    echo 'title "TK-247 Mine"'
    echo 'file "Vornal\TK247\TK-247 Mine.qnst" state cap10=5'
    # A killed save's leftover, which the first save removes from its slot, and in the next slot
    # a file too long to be one, which stays.
    echo 'file "Vornal\TK247\~TK-247 Mine.qn0" hex 00*80'
    echo 'file "Vornal\TK247\~TK-247 Mine.qn1" hex 00*90'
    echo 'load'
    echo 'gauge g'
    echo 'connect g'
    echo 'simvar "DECISION HEIGHT" feet 0 200'
    echo 'service g pre-update'
    for _ in $(seq 10); do echo 'key 65575'; done
} >"$work/flight.stf"

# The trace's file lines must be these, in this order.
shows() {
    local expected
    expected=$(printf '    file "%s\n' "$@")
    [ "$(grep '^    file ' "$work/trace.txt")" = "$expected" ] ||
        fail "the trace shows$(printf '\n%s' "$(grep '^    file ' "$work/trace.txt")")
instead of
$expected"
}

# The folder, with OTHERS files beside the state file and a twentieth of that in another folder.
make_folder() {
    local folder=$work/beside-$1
    mkdir -p "$folder/Vornal/TK247" "$folder/Elsewhere"
    head -c 80 /dev/zero >"$work/record"
    for i in $(seq "$1"); do
        cp "$work/record" "$folder/Vornal/TK247/Other $i.qnst"
    done
    for i in $(seq $(($1 / 20))); do
        cp "$work/record" "$folder/Elsewhere/Other $i.qnst"
    done
    echo "$folder"
}

# Natively: the workdir's opens of each step (from its `> ` line to the next one), one count a
# line; a line `held ...` for every file of the folder still open when a step began; a line
# `others N` for the opens of the other files.
native_opens() {
    local folder=$1 log=$work/strace.log
    # LeakSanitizer can't run under a tracer; the other tests look for leaks.
    if ! ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -qq -o "$log" -e trace=open,openat,creat,close,write stdbuf -oL \
        "$stf_sim" --check --module "$module" --workdir "$folder" "$work/flight.stf" \
        >"$work/trace.txt" 2>&1; then
        cat "$work/trace.txt" >&2
        fail "the flight beside $(basename "$folder") failed"
    fi
    awk -v folder="$folder/" '
        function inFolder(path) { return path !~ /^\// || index(path, folder) == 1 }
        /^write\(1, "> / {
            for (fd in held) print "held " held[fd]
            if (steps++) print count
            count = 0
            next
        }
        steps && /^(open|openat|creat)\(/ {
            path = $0; sub(/^[^"]*"/, "", path); sub(/".*/, "", path)
            if (!inFolder(path)) next
            count++
            if (path ~ /Other /) others++
            result = $NF
            if (result ~ /^[0-9]+$/) held[result] = path
            next
        }
        /^close\(/ { fd = $0; sub(/^close\(/, "", fd); sub(/\).*/, "", fd); delete held[fd] }
        END { print count; print "others " others + 0 }
    ' "$log"
}

# Under Wine: the counts of the workdir's files and of its folders that the program opened, over
# the whole run; a line `others N` for the other files.
wine_opens() {
    local folder=$1 log=$work/wine.log
    if ! WINEDEBUG=trace+file "$runner" "$stf_sim" --check --module "$module" --workdir "$folder" \
        "$work/flight.stf" >"$work/trace.txt" 2>"$log"; then
        cat "$work/trace.txt" >&2
        fail "the flight beside $(basename "$folder") failed"
    fi
    grep -a "trace:file:NtCreateFile .*name=L\"[^\"]*\\\\$(basename "$folder")\\\\" "$log" |
        awk '
            { options = $0; sub(/.* options=/, "", options); sub(/ .*/, "", options) }
            # FILE_DIRECTORY_FILE: a folder
            index("13579bdf", substr(options, 8, 1)) { folders++; next }
            { files++ }
            /Other / { others++ }
            END { print "files " files + 0; print "folders " folders + 0; print "others " others + 0 }
        '
}

if [ -n "$runner" ]; then
    count=wine_opens
else
    if ! strace -qq -o /dev/null true 2>/dev/null || ! stdbuf -oL true 2>/dev/null; then
        echo "SKIPPED: strace or stdbuf can't run here"
        exit 77
    fi
    count=native_opens
fi

alone=$($count "$(make_folder 0)")
beside=$($count "$(make_folder 2000)")
echo "opens with no other file: $(tr '\n' ' ' <<<"$alone")"
echo "opens with 2100 others:   $(tr '\n' ' ' <<<"$beside")"
shows 'Vornal\TK247\TK-247 Mine.qnst" rewritten, 80 bytes' 'Vornal\TK247\~TK-247 Mine.qn0" removed'
grep -q '^others 0$' <<<"$beside" || fail "stf-sim opened other files of the folder"
if printf '%s\n%s\n' "$alone" "$beside" | grep '^held ' | sort | uniq -c | head -5 | grep .; then
    fail "a step began with a file of the folder open"
fi
[ "$alone" = "$beside" ] || fail "the other files of the folder changed how much is opened"
if [ -z "$runner" ]; then
    # load, connect, the pre-update, the ten saves and the end of the scenario.
    steps=$(grep -c '^[0-9]' <<<"$alone")
    [ "$steps" -eq 14 ] || fail "expected 14 steps, found $steps"
    opened=$(awk '/^[0-9]/ { sum += $1 } END { print sum + 0 }' <<<"$alone")
else
    opened=$(sed -n 's/^files //p' <<<"$alone")
fi
[ "$opened" -gt 0 ] || fail "no open of the state file was seen at all"

# Natively a save writes through a link at the state file's path (on Windows it replaces the link
# itself); on Windows names are case-blind, and the listing names the files as they were created.
other=$work/other
mkdir -p "$other"
if [ -z "$runner" ]; then
    mkdir -p "$other/Vornal/TK247" "$other/Saved"
    ln -s "../../Saved/TK-247 Mine.qnst" "$other/Vornal/TK247/TK-247 Mine.qnst"
    head -c 80 /dev/zero >"$other/Saved/~TK-247 Mine.qn0"
    head -c 90 /dev/zero >"$other/Saved/~TK-247 Mine.qn1"
    grep -v '^file ' "$work/flight.stf" >"$work/other.stf"
    head -c 80 /dev/zero >"$other/Saved/TK-247 Mine.qnst"
    where='Saved\'
else
    mkdir -p "$other/vornal/tk247"
    head -c 80 /dev/zero >"$other/vornal/tk247/tk-247 mine.qnst"
    head -c 80 /dev/zero >"$other/vornal/tk247/~tk-247 mine.qn0"
    head -c 90 /dev/zero >"$other/vornal/tk247/~tk-247 mine.qn1"
    grep -v '^file ' "$work/flight.stf" >"$work/other.stf"
    where='vornal\tk247\'
fi
run() {
    if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi
}
run "$stf_sim" --check --module "$module" --workdir "$other" "$work/other.stf" \
    >"$work/trace.txt" 2>&1 || fail "the flight in $other failed"
if [ -z "$runner" ]; then
    shows "${where}TK-247 Mine.qnst\" rewritten, 80 bytes" "${where}~TK-247 Mine.qn0\" removed"
else
    shows "${where}tk-247 mine.qnst\" rewritten, 80 bytes" "${where}~tk-247 mine.qn0\" removed"
fi
echo "stf-sim looks only at what a step can change"
