#!/usr/bin/env bash
# Runs the profile-file table in a fresh working folder: natively, under Wine, or both, and then
# the two must print the same lines.
#   check_profiles.sh NATIVE_PROGRAM | --wine RUN_WINE WINDOWS_PROGRAM | --both NATIVE RUN_WINE WINDOWS
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in_folder() { (cd "$work/$1" && shift && "$@") | tr -d '\r'; return "${PIPESTATUS[0]}"; }
case $1 in
--wine)
    mkdir "$work/w"
    in_folder w "$2" "$3"
    ;;
--both)
    mkdir "$work/n" "$work/w"
    in_folder n "$2" >"$work/native.txt" || true
    in_folder w "$3" "$4" >"$work/wine.txt" || true
    if ! diff -u "$work/native.txt" "$work/wine.txt"; then
        echo "FAILED: the native reader and kernel32's read the table differently"
        exit 1
    fi
    echo "both builds read the table alike"
    ;;
*)
    mkdir "$work/n"
    in_folder n "$1"
    ;;
esac
