#!/usr/bin/env bash
# Keeps the module's stairs running one way: every include between the floors of ROOT/src goes
# down a floor, never up and never sideways between the cockpit and the controls.
#
#   check_stairs.sh ROOT               exit 0 when every include runs down, else name each one
#   check_stairs.sh --planted FIXTURE  FIXTURE's planted includes must each be named, and fail
#
# Floors, lowest first: platform/ and shared/; panel/; cockpit/ and controls/ side by side;
# module/ at the top. A floor includes its own files and those of the floors below it.
set -uo pipefail

floor_of() {
    case $1 in
        platform | shared) echo 0 ;;
        panel) echo 1 ;;
        cockpit | controls) echo 2 ;;
        module) echo 3 ;;
        *) echo -1 ;;
    esac
}

check() {
    local root=$1 status=0 file from to line include
    while IFS= read -r file; do
        from=${file#"$root"/src/}
        from=${from%%/*}
        while IFS=: read -r line include; do
            to=${include#*\"}
            to=${to%%/*}
            if [ "$to" = "$from" ]; then
                continue
            fi
            if [ "$(floor_of "$from")" -lt 0 ] || [ "$(floor_of "$to")" -lt 0 ] ||
                [ "$(floor_of "$to")" -ge "$(floor_of "$from")" ]; then
                echo "${file#"$root"/}:$line: $from/ includes $to/: the stairs run down only"
                status=1
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" |
            sed 's/^\([0-9]*\):.*#[[:space:]]*include[[:space:]]*\(".*"\).*/\1:\2/')
    done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    return $status
}

if [ "${1:-}" = "--planted" ]; then
    fixture=$2
    found=$(check "$fixture")
    if [ $? -eq 0 ]; then
        echo "FAILED: the planted includes passed"
        exit 1
    fi
    missing=0
    while IFS= read -r expected; do
        if ! grep -qxF "$expected" <<<"$found"; then
            echo "FAILED: not named: $expected"
            missing=1
        fi
    done <"$fixture/expected.txt"
    [ "$(wc -l <<<"$found")" -eq "$(wc -l <"$fixture/expected.txt")" ] || {
        echo "FAILED: named more than was planted:"
        echo "$found"
        missing=1
    }
    [ $missing -eq 0 ] && echo "every planted include named"
    exit $missing
fi

root=${1:?usage: check_stairs.sh ROOT | --planted FIXTURE}
check "$root" || exit 1
echo "every include of $root/src runs down a floor"
