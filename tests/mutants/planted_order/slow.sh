#!/usr/bin/env bash
# A slow test that passes, and removes the folder it made however it ends (asked to, at least).
set -euo pipefail
folder=$(mktemp -d "${TMPDIR:-/tmp}/planted-slow.XXXXXX")
trap 'rm -rf "$folder"' EXIT
sleep 10
