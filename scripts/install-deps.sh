#!/usr/bin/env bash
# Installs with apt-get what the builds and the tests need and this Debian machine lacks; on a
# machine that has everything it installs nothing and asks the network for nothing.
set -euo pipefail

packages=(
    cmake ninja-build make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libcli11-dev
    nlohmann-json3-dev jq time valgrind strace gdb procps libbenchmark-dev python3 unzip
    gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
    wine wine32:i386
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# The 32-bit Wine that runs the 32-bit module comes from Debian's i386 architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
