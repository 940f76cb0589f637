#!/usr/bin/env bash
# The link check itself: on a folder of pages whose broken links are known (links_fixture/,
# each broken link's text says so), it must fail and name exactly those, with their lines and
# reasons, and pass every good one (a heading's anchor as GitHub makes it, a reference, a
# picture, a name with a space, a link in code, which is none).
#   check_links_catch.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(python3 "$here/check_links.py" "$here/links_fixture")
rc=$?
if [ "$rc" != 1 ] || [ "$out" != "$(cat "$here/links_fixture_broken.txt")" ]; then
    echo "FAILED: the link check, exit $rc, reported otherwise than links_fixture_broken.txt:"
    diff <(echo "$out") "$here/links_fixture_broken.txt"
    exit 1
fi
echo "the link check names exactly the $(($(wc -l <"$here/links_fixture_broken.txt") - 1)) broken links of the fixture"
