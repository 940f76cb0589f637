#!/usr/bin/env bash
# Fails unless two zips are the same bytes; where they differ, names the entries whose name,
# time, permissions, method, checksum or size differ (scripts/make_zip.py --list).
#   same_zip.sh A.zip B.zip
set -euo pipefail
a=${1:?usage: same_zip.sh A.zip B.zip}
b=${2:?usage: same_zip.sh A.zip B.zip}
lister=$(cd "$(dirname "$0")/../../scripts" && pwd)/make_zip.py
for zip in "$a" "$b"; do
    [ -f "$zip" ] || { echo "FAILED: $zip is missing or no file"; exit 1; }
done
if cmp -s "$a" "$b"; then
    echo "same zip, $(stat -c %s "$a") bytes, sha256 $(sha256sum <"$a" | cut -d' ' -f1)"
    exit 0
fi
echo "FAILED: the zips differ"
echo "  $(sha256sum "$a")"
echo "  $(sha256sum "$b")"
listing_a=$(python3 "$lister" --list "$a")
listing_b=$(python3 "$lister" --list "$b")
if [ "$listing_a" = "$listing_b" ]; then
    echo "  every entry is the same; the bytes between them differ (compression or headers)"
else
    diff <(echo "$listing_a") <(echo "$listing_b") | sed -n 's/^</  A:/p; s/^>/  B:/p' || true
fi
exit 1
