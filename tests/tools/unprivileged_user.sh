# Sourced by the checks that run the programs as an unprivileged user, since permission bits
# don't stop root.
#
#   skip_unless_root_runs_as RUN WHO PROGRAM...
#
# Exits 77, saying why, unless this is root, RUN (a setpriv command, as a function) works, and
# each PROGRAM starts through it: the programs find their libraries in the build folder, and a
# checkout in a folder closed to others (as `mktemp -d` makes one) keeps the user from starting
# them at all.
skip_unless_root_runs_as() {
    local run=$1 who=$2 program
    shift 2
    if [ "$(id -u)" != 0 ] || ! "$run" true 2>/dev/null; then
        echo "SKIPPED: needs root to run the checks as $who (setpriv)"
        exit 77
    fi
    for program in "$@"; do
        if ! "$run" "$program" --version >/dev/null 2>&1; then
            echo "SKIPPED: $who can't start $program from its build folder (a folder closed to others?)"
            exit 77
        fi
    done
}
