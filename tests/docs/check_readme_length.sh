#!/usr/bin/env bash
# The README is the first steps, not the whole story: at most MAX lines, the rest in docs/.
#   check_readme_length.sh README MAX
set -euo pipefail
readme=${1:?usage: check_readme_length.sh README MAX}
max=${2:?usage: check_readme_length.sh README MAX}
[ -f "$readme" ] || { echo "FAILED: $readme is missing or no file"; exit 1; }
lines=$(wc -l <"$readme")
# A last line without its line end counts too.
[ -z "$(tail -c 1 "$readme")" ] || lines=$((lines + 1))
if [ "$lines" -gt "$max" ]; then
    echo "FAILED: $readme has $lines lines, more than $max: move the deeper text into docs/"
    exit 1
fi
echo "$readme has $lines lines, at most $max"
