#!/usr/bin/env bash
# The release zip stands alone: packaged from the tree's Windows build (scripts/make-dist.sh, make
# dist's packaging step) into a folder of its own, unpacked, every relative link of every
# Markdown file in it (links, pictures, #anchors) leads to a file and heading inside the unpacked
# folder, and the pages a user of the module needs are there.
#   check_release_links.sh SOURCE_DIR WINDOWS_BUILD_DIR
set -euo pipefail
src=$(cd "${1:?usage: check_release_links.sh SOURCE_DIR WINDOWS_BUILD_DIR}" && pwd)
windows=$(cd "${2:?usage: check_release_links.sh SOURCE_DIR WINDOWS_BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

version=$(head -n 1 "$src/VERSION")
name=QN_247_STF-$version
# A fixed release time: the test needs no history, and the zip's links don't depend on it.
QN_WINDOWS_BUILD_DIR=$windows QN_DIST_DIR=$work/dist SOURCE_DATE_EPOCH=1798934400 \
    "$src/scripts/make-dist.sh" >"$work/dist.log" 2>&1 || fail "packaging: $(cat "$work/dist.log")"
mkdir "$work/unpacked"
unzip -q "$work/dist/$name.zip" -d "$work/unpacked"
release=$work/unpacked/$name
for page in README.md CHANGELOG.md docs/scenarios.md docs/cockpit-variables.md \
    docs/state-file.md docs/force-trim.md docs/controls-ini.md docs/troubleshooting.md \
    docs/check-install.md docs/running-the-tools.md docs/pictures/first_flight_systems.svg \
    docs/pictures/trim_transfer.svg docs/pictures/trim_release.svg; do
    [ -f "$release/$page" ] || fail "the release holds no $page"
done
python3 "$src/tests/docs/check_links.py" "$release" ||
    fail "links of the unpacked $name.zip lead nowhere (above)"
