#!/usr/bin/env bash
# Keeps the module's stairs running one way: every include between the floors of ROOT/src goes
# down a floor, never up, never to a floor's own neighbour and never between the cockpit's side and
# the controls; and, file by file, no room includes a room that includes it back, directly or
# through others. A room is a source file with the header of the same name beside it
# (file_replace.cpp and file_replace.h are one room; a header or a source file alone is a room of
# its own).
#
#   check_stairs.sh ROOT               exit 0 when every include runs down, else name each one
#   check_stairs.sh --planted FIXTURE  FIXTURE's planted includes must each be named, and fail
#
# Floors, lowest first: platform/ and shared/; panel/ and state_format/ side by side; registry/ and
# controls/ side by side; state_file/; gauge_services/; module/ at the top. A floor includes its own
# files and those of the floors below it. The registry, the state file and the gauge's services are
# the cockpit's side, which the controls never include, nor they the controls.
set -uo pipefail

floor_of() {
    case $1 in
        platform | shared) echo 0 ;;
        panel | state_format) echo 1 ;;
        registry | controls) echo 2 ;;
        state_file) echo 3 ;;
        gauge_services) echo 4 ;;
        module) echo 5 ;;
        *) echo -1 ;;
    esac
}

side_of() {
    case $1 in
        registry | state_file | gauge_services) echo cockpit ;;
        controls) echo controls ;;
        *) echo "" ;;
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
            elif [ -n "$(side_of "$from")" ] && [ -n "$(side_of "$to")" ] &&
                [ "$(side_of "$from")" != "$(side_of "$to")" ]; then
                echo "${file#"$root"/}:$line: $from/ includes $to/: the cockpit and the controls" \
                    "never include each other"
                status=1
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" |
            sed 's/^\([0-9]*\):.*#[[:space:]]*include[[:space:]]*\(".*"\).*/\1:\2/')
    done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    circles "$root" || status=1
    return $status
}

# Every include from one room to another, as "FROM TO FILE LINE", rooms named by their path under
# src/ without the extension; only includes of files that are there count.
room_includes() {
    local root=$1 file line include
    while IFS= read -r file; do
        while IFS=: read -r line include; do
            if [ -f "$root/src/$include" ]; then
                echo "${file%.*} ${include%.*} $file $line"
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$root/src/$file" |
            sed 's/^\([0-9]*\):.*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1:\2/')
    done < <(cd "$root/src" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)
}

# Names each include that lies on a circle of rooms: its room is reached again from the room it
# includes. The way back is the shortest, so the message shows the whole circle.
circles() {
    room_includes "$1" | awk '
        $1 != $2 {
            key = $1 SUBSEP $2
            if (!(key in seen)) { seen[key] = 1; from[++n] = $1; to[n] = $2; where[n] = $3 ":" $4 }
            next_of[$1] = next_of[$1] " " $2
        }
        END {
            status = 0
            for (i = 1; i <= n; ++i) {
                back = way(to[i], from[i])
                if (back != "") {
                    print "src/" where[i] ": " from[i] " includes " to[i] ", which leads back to it: " \
                        from[i] " -> " back
                    status = 1
                }
            }
            exit status
        }
        # The rooms from `start` to `goal`, breadth first, as "start -> ... -> goal"; empty when
        # `goal` is out of reach.
        function way(start, goal,    queue, head, tail, parent, room, count, k, list, path) {
            delete parent
            head = 1; tail = 1; queue[1] = start; parent[start] = ""
            while (head <= tail) {
                room = queue[head++]
                if (room == goal) {
                    path = room
                    while (parent[room] != "") { room = parent[room]; path = room " -> " path }
                    return path
                }
                count = split(next_of[room], list, " ")
                for (k = 1; k <= count; ++k) {
                    if (!(list[k] in parent)) { parent[list[k]] = room; queue[++tail] = list[k] }
                }
            }
            return ""
        }'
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
echo "every include of $root/src runs down a floor, and no room includes one that includes it back"
