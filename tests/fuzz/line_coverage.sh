#!/usr/bin/env bash
# The lines of the module (src/), the stand-in simulator (host/) and the tools (tools/) that each
# fuzz target's inputs reach: the replay programs, built by clang with source-based coverage in
# build/fuzz-coverage, run once over the target's seeds, past findings and (when there is one)
# the corpus a fuzz run grew, and llvm-cov counts the lines.
#
#   line_coverage.sh [--work DIR] [TARGET...]   DIR: the runner's work folder (build/fuzz/fuzz-run)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/fuzz/fuzz-run
if [ "${1:-}" = "--work" ]; then
    work=$(cd "$2" && pwd)
    shift 2
fi
build=$root/build/fuzz-coverage
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_state_file fuzz_simconnect_messages fuzz_service_sequences
                                     fuzz_scenario fuzz_qnst)

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
replays=()
for target in "${targets[@]}"; do
    replays+=("${target}_replay")
done
cmake --build "$build" --target "${replays[@]}" QN_247_STF >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%-26s %16s %16s %16s\n' target 'src/ lines' 'host/ lines' 'tools/ lines'
for target in "${targets[@]}"; do
    inputs=()
    name=${target#fuzz_}
    for folder in "$here/corpus/$name" "$here/regressions/$name" "$work/corpus/$target"; do
        [ -d "$folder" ] && [ -n "$(ls -A "$folder")" ] && inputs+=("$folder")
    done
    if [ -f "$here/corpus/$name.folders" ]; then
        while IFS= read -r folder; do
            [ -n "$folder" ] && inputs+=("$root/$folder")
        done <"$here/corpus/$name.folders"
    fi
    rm -f "$scratch"/*.profraw
    # Every library the replay loads writes its own profile.
    if ! (cd "$scratch" && TMPDIR=$scratch LLVM_PROFILE_FILE="$scratch/%m-%p.profraw" \
        "$build/${target}_replay" "${inputs[@]}" >"$scratch/replay.log" 2>&1); then
        tail -5 "$scratch/replay.log"
        echo "line_coverage.sh: the replay of $target failed" >&2
        exit 1
    fi
    llvm-profdata merge -o "$scratch/$target.profdata" "$scratch"/*.profraw
    objects=("$build/${target}_replay")
    for library in "$build"/*.so; do
        objects+=(-object "$library")
    done
    # The file names are the sources' own, relative to the repository.
    llvm-cov report "${objects[@]}" -instr-profile="$scratch/$target.profdata" \
        >"$scratch/report.txt" 2>/dev/null
    line() {
        awk -v top="$1/" 'index($1, top) == 1 { lines += $8; missed += $9 }
            END { printf "%d/%d (%.0f%%)", lines - missed, lines, lines ? 100 * (lines - missed) / lines : 0 }' \
            "$scratch/report.txt"
    }
    printf '%-26s %16s %16s %16s\n' "$target" "$(line src)" "$(line host)" "$(line tools)"
done
