#!/usr/bin/env bash
# make dist's packaging step: the release folder build/dist/QN_247_STF-VERSION/ and its zip, from
# the Windows build and the sources. `make dist` builds both targets first; this script only
# reads the Windows build (QN_WINDOWS_BUILD_DIR, default build/windows) and writes into
# QN_DIST_DIR (default build/dist).
#
# The zip's bytes depend on nothing but the sources and the build's output: the entries in a
# fixed order, one time for all of them (SOURCE_DATE_EPOCH, or else the last commit's time) and
# fixed permission bits (scripts/make_zip.py), so two runs, from clones in different folders,
# give the same zip.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows=${QN_WINDOWS_BUILD_DIR:-$top/build/windows}
dist=${QN_DIST_DIR:-$top/build/dist}
fail() { echo "make-dist: $*" >&2; exit 1; }

version=$(head -n 1 "$top/VERSION")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "VERSION holds '$version', not MAJOR.MINOR.PATCH"
name=QN_247_STF-$version

# The build must be this version's: a build folder configured before VERSION changed would ship
# tools that print another one.
built=""
if [ -f "$windows/CMakeCache.txt" ]; then
    built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
fi
[ "$built" = "$version" ] ||
    fail "$windows is no Windows build of $version (it is '${built:-not configured}'):" \
         "cmake --preset windows && cmake --build --preset windows"
# The changelog's latest entry is this release's.
latest=$(sed -n 's/^## \([^ ]*\).*/\1/p' "$top/CHANGELOG.md" | head -n 1)
[ "$latest" = "$version" ] || fail "CHANGELOG.md's latest entry is '$latest', not $version"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct) ||
        fail "no SOURCE_DATE_EPOCH and no git history to take the release's time from"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
    fail "SOURCE_DATE_EPOCH is '$SOURCE_DATE_EPOCH', no number of seconds"

# What the release holds, as (source, folder in the release). The stand-in SimConnect goes in the
# folder named after its assembly, where Windows looks for a private assembly: stf-sim.exe and the
# DLL beside it bind it on a machine where no SimConnect of that version is installed.
assembly=Microsoft.FlightSimulator.SimConnect
files=(
    "$windows/QN_247_STF.dll" ./
    "$windows/stf-sim.exe" ./
    "$windows/qnst.exe" ./
    "$windows/simconnect/SimConnect.dll" "$assembly/"
    "$top/packaging/$assembly.manifest" "$assembly/"
    "$top/packaging/Controls.ini" ./
    "$top/packaging/panel_cfg_lines.txt" ./
    "$top/packaging/THIRD-PARTY-NOTICES.txt" ./
    "$top/README.md" ./
    "$top/LICENSE" ./
    "$top/CHANGELOG.md" ./
)
for scenario in "$top"/scenarios/*.stf; do
    files+=("$scenario" scenarios/)
done
# Every page of docs/ and its pictures, where the README's links expect them: the zip stands
# alone, and no page in it links to one it lacks (the test dist.links follows every link).
for page in "$top"/docs/*.md; do
    files+=("$page" docs/)
done
for picture in "$top"/docs/pictures/*.svg "$top"/docs/pictures/README.md; do
    files+=("$picture" docs/pictures/)
done

mkdir -p -- "$dist" || fail "can't make the folder $dist"
# One packaging at a time in this folder; each works in a folder of its own until it is whole.
exec 9>"$dist/.lock"
flock 9
stage=$(mktemp -d "$dist/.staging.XXXXXX")
trap 'rm -rf -- "$stage"' EXIT
root=$stage/$name
mkdir "$root"
for ((i = 0; i < ${#files[@]}; i += 2)); do
    source=${files[i]} place=${files[i + 1]}
    [ -f "$source" ] || fail "$source is missing or no file"
    mkdir -p "$root/$place"
    cp "$source" "$root/$place"
done
# The programs and libraries may be run; nothing else.
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
find "$root" -type f \( -name '*.exe' -o -name '*.dll' \) -exec chmod 755 {} +
# SHA256SUMS, in sha256sum's own format, so that `sha256sum -c SHA256SUMS` checks the folder.
(cd "$root" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$stage/SHA256SUMS"
mv "$stage/SHA256SUMS" "$root/SHA256SUMS"
chmod 644 "$root/SHA256SUMS"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

python3 "$top/scripts/make_zip.py" "$root" "$name" "$SOURCE_DATE_EPOCH" "$stage/$name.zip"
rm -rf -- "$dist/$name" "$dist/$name.zip"
mv "$root" "$dist/$name"
mv "$stage/$name.zip" "$dist/$name.zip"
echo "$dist/$name/: $(find "$dist/$name" -type f | wc -l) files"
echo "$dist/$name.zip: $(sha256sum "$dist/$name.zip" | cut -d' ' -f1)"
