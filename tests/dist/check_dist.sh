#!/usr/bin/env bash
# The release package as a stranger gets it. The source tree is copied into two fresh folders
# whose paths differ in name and length; in each, the Windows target is built and packaged
# (scripts/make-dist.sh, make dist's packaging step), and the two zips must be the same bytes.
# One is then unpacked: every relative link of its Markdown files leads to a file and heading in
# it, its SHA256SUMS checks and lists every other file, and from the unpacked
# folder, in a Wine prefix of its own that holds no SimConnect at all, stf-sim.exe and qnst.exe
# print the release's version, stf-sim.exe plays the default scenario with --check on the DLL
# beside it through the package's own stand-in SimConnect, and qnst.exe reads the state file that
# flight saved.
#   check_dist.sh SOURCE_DIR RUN_WINE [CMAKE]
set -euo pipefail
src=$(cd "${1:?usage: check_dist.sh SOURCE_DIR RUN_WINE [CMAKE]}" && pwd)
run_wine=${2:?usage: check_dist.sh SOURCE_DIR RUN_WINE [CMAKE]}
run_wine=$(cd "$(dirname "$run_wine")" && pwd)/$(basename "$run_wine")
cmake=${3:-cmake}
here=$(cd "$(dirname "$0")" && pwd)
jobs=${QN_DIST_JOBS:-$(( ($(nproc) + 1) / 2 ))}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qn-dist.XXXXXX")
prefix=$tmp/wineprefix
cleanup() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    fi
    rm -rf -- "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

version=$(head -n 1 "$src/VERSION")
name=QN_247_STF-$version
# Both packages take their time from the source's history, which the copies lack. The builds
# don't see it, as make dist's don't: a time the toolchain would take from it must not be needed.
epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ]; then
    epoch=$(git -C "$src" log -1 --format=%ct) || fail "no git history in $src"
fi
unset SOURCE_DATE_EPOCH

# The tree as it stands, edits included: the files git tracks or would, never build/.
copy_tree() {
    local dest=$1
    mkdir -p "$dest"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
            tar --null -T - -cf -) | tar -C "$dest" -xf -
    else
        tar -C "$src" --exclude=./build -cf - . | tar -C "$dest" -xf -
    fi
}
package() {
    local dest=$1 log=$1.log started=$SECONDS
    copy_tree "$dest"
    if ! (cd "$dest" && "$cmake" --preset windows &&
        "$cmake" --build --preset windows --parallel "$jobs" &&
        SOURCE_DATE_EPOCH=$epoch scripts/make-dist.sh) >"$log" 2>&1; then
        cat "$log"
        fail "building and packaging in $dest"
    fi
    [ -f "$dest/build/dist/$name.zip" ] || fail "no $dest/build/dist/$name.zip: $(cat "$log")"
    echo "packaged in $dest in $((SECONDS - started)) s"
}
first=$tmp/a/src
second=$tmp/b/one/level/deeper/another-checkout-of-the-same-tree
# The two are independent: built side by side, each with half the jobs.
package "$first" &
first_job=$!
package "$second" &
second_job=$!
packaged=0
wait "$first_job" || packaged=1
wait "$second_job" || packaged=1
[ "$packaged" -eq 0 ] || fail "a package could not be made (above)"
"$here/same_zip.sh" "$first/build/dist/$name.zip" "$second/build/dist/$name.zip"

unpacked=$tmp/unpacked
mkdir "$unpacked"
unzip -q "$first/build/dist/$name.zip" -d "$unpacked"
[ "$(ls -A "$unpacked")" = "$name" ] ||
    fail "the zip holds more than the folder $name: $(ls -A "$unpacked")"
release=$unpacked/$name
diff -r "$first/build/dist/$name" "$release" >/dev/null ||
    fail "the zip and build/dist/$name differ: $(diff -r "$first/build/dist/$name" "$release")"
for file in QN_247_STF.dll stf-sim.exe qnst.exe Controls.ini panel_cfg_lines.txt README.md LICENSE \
    CHANGELOG.md THIRD-PARTY-NOTICES.txt scenarios/default.stf docs/scenarios.md \
    docs/cockpit-variables.md docs/troubleshooting.md docs/pictures/first_flight_systems.svg \
    Microsoft.FlightSimulator.SimConnect/SimConnect.dll \
    Microsoft.FlightSimulator.SimConnect/Microsoft.FlightSimulator.SimConnect.manifest; do
    [ -f "$release/$file" ] || fail "the release holds no $file"
done
python3 "$here/../docs/check_links.py" "$release" || fail "links of the unpacked zip lead nowhere"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$release/SHA256SUMS")
present=$(cd "$release" && find . -type f ! -path ./SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
[ "$listed" = "$present" ] ||
    fail "SHA256SUMS lists other files: $(diff <(echo "$listed") <(echo "$present"))"

# A prefix whose Windows has no SimConnect: only the package's own can serve the programs.
export QN_WINEPREFIX=$prefix
export QN_SIMCONNECT_DLL=$tmp/no-simconnect-installed.dll
in_release() {  # in_release ARGS...: a program of the release run from its folder; output in $out
    rc=0
    out=$(cd "$release" && "$run_wine" "$@" 2>&1 | tr -d '\r') || rc=$?
}
in_release ./stf-sim.exe --version
[ "$rc" = 0 ] && [ "$out" = "stf-sim $version" ] || fail "stf-sim.exe --version: exit $rc, '$out'"
if ls "$prefix/drive_c/windows/winsxs/manifests" 2>/dev/null | grep -qi simconnect; then
    fail "the bare prefix holds a SimConnect: $(ls "$prefix/drive_c/windows/winsxs/manifests")"
fi
in_release ./qnst.exe --version
[ "$rc" = 0 ] && [ "$out" = "qnst $version" ] || fail "qnst.exe --version: exit $rc, '$out'"
mkdir "$tmp/flight"
in_release ./stf-sim.exe --check --trace verdicts --workdir "$tmp/flight" scenarios/default.stf
[ "$rc" = 0 ] && grep -q " held, 0 failed$" <<<"$out" ||
    fail "stf-sim.exe --check scenarios/default.stf from the release: exit $rc: $out"
state="$tmp/flight/Vornal/TK247/Vornal TK-247 Police.qnst"
in_release ./qnst.exe show "$state"
[ "$rc" = 0 ] && grep -q "80 bytes" <<<"$out" ||
    fail "qnst.exe show on the flight's state file: exit $rc: $out"
echo "OK: two packagings in two folders gave the same $name.zip, and its programs run from the" \
     "unpacked folder with the stand-in SimConnect it holds"
