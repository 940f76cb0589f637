#!/usr/bin/env bash
# The README's table of panel-line parameters names the module's avionics options, each with the
# variables it sets, as OPTIONS_TOOL prints the module's own table: an option added to the module
# and left out of the table, or a variable changed, fails here.
#
#   check_option_table.sh OPTIONS_TOOL README
set -uo pipefail
tool=${1:?usage: check_option_table.sh OPTIONS_TOOL README}
readme=${2:?usage: check_option_table.sh OPTIONS_TOOL README}
module=$("$tool" | LC_ALL=C sort) || { echo "FAILED: $tool could not print the options"; exit 1; }
[ -n "$module" ] || { echo "FAILED: $tool printed no option"; exit 1; }
# "| `gtn765` | `L:F165` and `L:F175` |" -> "gtn765 F165 F175"; the row for no parameter aside.
table=$(grep -E '^ *\| `[a-z0-9]+` \|' "$readme" |
    sed -E 's/^ *\| `([a-z0-9]+)` \|(.*)\|.*$/\1 \2/; s/`L:([A-Za-z0-9_]+)`/\1/g; s/ and / /g' |
    awk '{ $1 = $1; print }' | LC_ALL=C sort)
if [ "$table" != "$module" ]; then
    echo "FAILED: ${readme##*/}'s table of parameters is not the module's options:"
    diff <(echo "$table") <(echo "$module") | sed -n 's/^</  the table:  /p; s/^>/  the module: /p'
    exit 1
fi
echo "the README's table names the module's $(wc -l <<<"$module") options, each with its variables"
