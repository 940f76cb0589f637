#!/usr/bin/env bash
# Writers of one state file at once, in loops, for SECONDS, while some of them are killed with
# SIGKILL and readers read the file over and over. 2 writers: the module's saves (stf-sim) and
# qnst set (qnst.exe under RUNNER when given); 4 writers: the module natively, the DLL under Wine
# (a second native simulator without RUNNER), qnst and qnst.exe (a second qnst). Each writer owns
# fields of its own and writes rising values: qnst's runs cap10=N spare1=N, the other qnst's
# spare2=N spare=N, the module's saves a decision height and altimeter setting of one rising even
# series, the second module's of an odd one. A reader that sees any series fall has seen a lost
# update; two fields of one write that differ, a crossed record.
#   stress_writers.sh SECONDS WRITERS QNST STF_SIM MODULE [RUNNER QNST_EXE STF_SIM_EXE DLL]
# Prints its counts; exits 1 when any of lost, crossed, other size, refused, hung or left over is
# not 0.
set -uo pipefail
seconds=$1 writers=$2 qnst=$3 stf_sim=$4 module=$5
runner=${6:-} qnst_exe=${7:-} stf_sim_exe=${8:-} dll=${9:-}

work=$(mktemp -d)
folder="$work/Vornal/TK247"
file="$folder/TK-247 Stress.qnst"
mkdir -p "$folder" "$work/run"
cleanup() {
    for p in "$work"/run/pid.*; do [ -e "$p" ] && kill -9 "$(cut -d' ' -f1 "$p")" 2>/dev/null; done
    wait
    rm -rf "$work"
}
trap cleanup EXIT
"$qnst" new "$file" >/dev/null
end=$(($(date +%s) + seconds))
now_ms() { date +%s%3N; }
count() { echo 1 >>"$work/run/$1"; }
# A Wine program whose connection to Wine's server broke ("wine client error: ... recvmsg:
# Connection reset by peer", seen now and then on a loaded machine, with or without kills) ended
# as a killed one does: it is counted apart, and what it left is checked as a kill's is.
wine_broke() { grep -q 'wine client error' "$1" && count wine_errors; }

# Runs one writer's program in the background, where the killer and the watchdog find it.
launch() {
    local id=$1
    shift
    "$@" >/dev/null 2>"$work/run/err.$id" &
    local pid=$!
    echo "$pid $(now_ms)" >"$work/run/pid.$id"
    wait "$pid"
    local rc=$?
    rm -f "$work/run/pid.$id"
    return $rc
}

qnst_writer() {
    local id=$1 program=$2 a=$3 b=$4 n=0 rc
    while [ "$(date +%s)" -lt "$end" ]; do
        n=$((n + 1))
        echo "$n" >"$work/run/tried.$id"
        if [ "$program" = "$qnst" ]; then
            launch "$id" "$program" set "$file" "$a=$n" "$b=$n"
        else
            launch "$id" "$runner" "$program" set "$file" "$a=$n" "$b=$n"
        fi
        rc=$?
        case $rc in
            0) echo "$n" >"$work/run/done.$id"; count "sets" ;;
            1) if grep -q 'another writer' "$work/run/err.$id"; then count busy
               elif ! wine_broke "$work/run/err.$id"; then
                   count "failed"; tr -d '\r' <"$work/run/err.$id" >>"$work/run/failures"; fi ;;
            137) count kills ;;
            *) wine_broke "$work/run/err.$id" ||
                   { count "failed"; echo "$id exit $rc" >>"$work/run/failures"; } ;;
        esac
    done
}

module_writer() {
    local id=$1 parity=$2 base=0 i value rc
    while [ "$(date +%s)" -lt "$end" ]; do
        {
            echo 'title "TK-247 Stress"'
            echo 'load'
            echo 'gauge g'
            echo 'connect g'
            for i in $(seq 10); do
                value=$(((base + i) * 2 + parity))
                echo "simvar \"DECISION HEIGHT\" feet 0 $value"
                echo "simvar \"KOHLSMAN SETTING MB\" millibars 0 $value"
                echo 'service g pre-update'
                echo 'key 65575'
            done
        } >"$work/run/saves.$id.stf"
        base=$((base + 10))
        if [ "$parity" = 0 ]; then
            launch "$id" "$stf_sim" --module "$module" --workdir "$work" --overwrite \
                "$work/run/saves.$id.stf"
        elif [ -n "$runner" ]; then
            launch "$id" "$runner" "$stf_sim_exe" --module "$dll" --workdir "$work" --overwrite \
                "$work/run/saves.$id.stf"
        else
            launch "$id" "$stf_sim" --module "$module" --workdir "$work" --overwrite \
                "$work/run/saves.$id.stf"
        fi
        rc=$?
        case $rc in
            0) count "runs" ;;
            137) count kills ;;
            *) wine_broke "$work/run/err.$id" && continue
               count "failed"
               echo "$id: stf-sim exit $rc: $(tr -d '\r' <"$work/run/err.$id" | tail -3 | tr '\n' '|')" \
                   >>"$work/run/failures" ;;
        esac
    done
}

# Reads the file over and over: a field pair that differs is a crossed record, a series that
# falls a lost update.
reader() {
    local program=$1 id=$2 out rc
    local c=0 s2=0 even=0 odd=0
    while [ "$(date +%s)" -lt "$end" ]; do
        rc=0
        if [ "$program" = "$qnst" ]; then
            out=$("$program" show "$file" 2>&1) || rc=$?
        else
            out=$("$runner" "$program" show "$file" 2>&1 | tr -d '\r') || rc=$?
        fi
        count "reads"
        # Matched in the shell itself: the reader runs nothing it needn't beside the writers.
        if [[ $out == *"wine client error"* ]]; then
            count wine_errors; continue
        fi
        if [[ $out == *"can't read"* ]]; then
            count refused; echo "$id refused: ${out%%$'\n'*}" >>"$work/run/failures"; continue
        fi
        if [ "$rc" != 0 ] || [[ ${out%%$'\n'*} != *": 80 bytes" ]]; then
            count other_size; echo "$id read: ${out%%$'\n'*}" >>"$work/run/failures"; continue
        fi
        read -r cap10 spare1 spare2 spare dh kohl < <(awk '
            { v[$1] = $4 } END { print v["cap10"], v["spare1"], v["spare2"], v["spare"],
                                 v["decisionHeightFeet"], v["kohlsmanMillibars"] }' <<<"$out")
        if [ "$cap10" != "$spare1" ] || [ "$spare2" != "$spare" ] || [ "$dh" != "$kohl" ]; then
            count crossed; echo "$id crossed: $cap10 $spare1 $spare2 $spare $dh $kohl" >>"$work/run/failures"
        fi
        [ "$cap10" -lt "$c" ] && { count lost; echo "$id cap10 $c -> $cap10" >>"$work/run/failures"; }
        [ "$spare2" -lt "$s2" ] && { count lost; echo "$id spare2 $s2 -> $spare2" >>"$work/run/failures"; }
        c=$cap10 s2=$spare2
        dh=${dh%.*}
        if [ $((dh % 2)) = 0 ]; then
            [ "$dh" -lt "$even" ] && { count lost; echo "$id even $even -> $dh" >>"$work/run/failures"; }
            even=$dh
        else
            [ "$dh" -lt "$odd" ] && { count lost; echo "$id odd $odd -> $dh" >>"$work/run/failures"; }
            odd=$dh
        fi
    done
}

# SIGKILLs a running writer every so often; any run of more than 30 s is a hang.
killer() {
    local pids p
    while [ "$(date +%s)" -lt "$end" ]; do
        sleep "0.$((RANDOM % 5 + 2))"
        pids=("$work"/run/pid.*)
        [ -e "${pids[0]}" ] || continue
        for p in "${pids[@]}"; do
            { read -r pid started <"$p"; } 2>/dev/null || continue
            if [ $(($(now_ms) - started)) -gt 30000 ]; then
                count hangs; kill -9 "$pid" 2>/dev/null
            fi
        done
        p=${pids[$((RANDOM % ${#pids[@]}))]}
        { read -r pid started <"$p"; } 2>/dev/null && kill -9 "$pid" 2>/dev/null
    done
}

second_qnst=$qnst
[ -n "$runner" ] && second_qnst=$qnst_exe
# The shell's word on each killed job is no news here.
{
    module_writer m0 0 &
    if [ "$writers" = 4 ]; then
        module_writer m1 1 &
        qnst_writer q0 "$qnst" cap10 spare1 &
    fi
    qnst_writer q1 "$second_qnst" spare2 spare &
    reader "$qnst" r0 &
    [ -n "$runner" ] && reader "$qnst_exe" r1 &
    killer &
    wait
} 2>/dev/null

total() { [ -e "$work/run/$1" ] && wc -l <"$work/run/$1" || echo 0; }
# The last value each qnst wrote and said so is still there, or a later one a killed run wrote.
for id in q0 q1; do
    [ -e "$work/run/tried.$id" ] || continue
    field=cap10
    [ "$id" = q1 ] && field=spare2
    value=$("$qnst" show "$file" | awk -v f="$field" '$1 == f { print $4 }')
    done_n=$(cat "$work/run/done.$id" 2>/dev/null || echo 0)
    if [ "$value" -lt "$done_n" ] || [ "$value" -gt "$(cat "$work/run/tried.$id")" ]; then
        count lost; echo "$id: the file holds $field=$value after $done_n sets" >>"$work/run/failures"
    fi
done
# One more save clears what the killed ones left.
"$qnst" set "$file" pod=1 >/dev/null 2>&1 || count failed
left=$(ls -A "$folder" | grep -vcx 'TK-247 Stress.qnst')
echo "$writers writers for $seconds s: $(total runs) module runs (10 saves each), $(total sets) qnst sets done, $(total busy) refused while another writer was at work, $(total kills) writers killed; $(total reads) reads"
echo "lost $(total lost), crossed $(total crossed), other than 80 bytes $(total other_size), refused reads $(total refused), hung $(total hangs), failed $(total failed), left over after the next save $left; Wine's own client errors $(total wine_errors)"
if [ -e "$work/run/failures" ]; then head -5 "$work/run/failures"; fi
[ "$(($(total lost) + $(total crossed) + $(total other_size) + $(total refused) + $(total hangs) + $(total failed) + left))" = 0 ]
