#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs (when missing) and
# configures the build folder. Source it; it sets ROOT and BUILD.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZK_BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake ninja-build ccache g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-multimedia-dev
    libgl-dev libglu1-mesa-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth qt6-translations-l10n
    qt6-svg-dev libemf2svg-dev libwmf-dev fonts-urw-base35)

# Installs the named Debian packages that are not installed yet.
install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local SUDO=""
        [ "$(id -u)" -ne 0 ] && SUDO=sudo
        $SUDO apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}
install_packages "${PACKAGES[@]}"

# The fuzzing build (-DZK_FUZZ=ON) alone needs clang 16 with its runtime libraries and llvm-16 (the
# symbolizer of its reports); Debian 12's clang 14 cannot compile the tree.
FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev llvm-16)

# ccache serves any checkout of the tree (CI clones into another folder).
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

configure() {
    local extra=("$@")
    if [[ " ${extra[*]} " =~ \ -DZK_FUZZ(:BOOL)?=(ON|On|on|1|TRUE|True|true|YES|Yes|yes)\  ]]; then
        install_packages "${FUZZ_PACKAGES[@]}"
        export CC=clang-16 CXX=clang++-16
    fi
    if [ ! -f "$BUILD/build.ninja" ] || [ "${#extra[@]}" -gt 0 ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
    fi
}
