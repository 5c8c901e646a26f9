# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the set-up scripts: installs what is missing from Debian's packages, then configures
# and builds. Safe to run again: it installs nothing that is there already.

set -euo pipefail

SLYDRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the game needs to build and run.
SLYDRA_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgif-dev libimagequant-dev
    fonts-liberation
)

# What the tests need besides: a real X server, a mouse driver, screenshots, benchmarks, the
# packaging checks and a second compiler.
SLYDRA_TEST_PACKAGES=(
    xvfb xauth xdotool x11-utils imagemagick qt6-svg-dev
    libbenchmark-dev
    desktop-file-utils appstream dpkg-dev file binutils
    clang
)

# What scripts/bench needs besides: whole-program timings read the X server directly.
SLYDRA_BENCH_PACKAGES=(
    libbenchmark-dev libx11-dev xvfb xauth
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$SLYDRA_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel
}
