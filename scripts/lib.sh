# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the set-up scripts: installs what is missing from Debian's packages, then configures
# and builds. Safe to run again: it installs nothing that is there already.

set -euo pipefail

SLYDRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the game needs to build and run; qt6-wayland lets it run natively on a Wayland desktop.
SLYDRA_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-wayland
    libgif-dev libimagequant-dev libjpeg-dev zlib1g-dev
    fonts-liberation
)

# What the fuzz targets need besides: clang 14, Debian's compiler, and its runtimes, which hold
# libFuzzer and the address and undefined-behaviour checkers.
SLYDRA_FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)

# What building the Debian package needs besides: dpkg-buildpackage and its helpers, debhelper,
# and the compilers Debian assumes on every build machine. debian/control's Build-Depends are
# the game's build packages above, which a check holds it to.
SLYDRA_PACKAGING_PACKAGES=(
    dpkg-dev debhelper build-essential
)

# What the tests need besides: a real X server, a mouse driver, screenshots, an X11 window manager,
# a Wayland compositor, an accessibility bus and its Python reader, benchmarks, the packaging
# checks (Debian's package checker, the hardening checker, manual pages, REUSE's licence check),
# a second compiler, and the readers of the picture formats that the set maker's tests cut short
# (TIFF, WebP, TGA).
SLYDRA_TEST_PACKAGES=(
    xvfb xauth xdotool x11-utils imagemagick qt6-svg-dev qt6-image-formats-plugins
    openbox weston qt6-wayland
    libbenchmark-dev
    desktop-file-utils appstream dpkg-dev file binutils
    clang
    "${SLYDRA_PACKAGING_PACKAGES[@]}"
    "${SLYDRA_FUZZ_PACKAGES[@]}"
    lintian devscripts man-db reuse
    dbus at-spi2-core python3-pyatspi
)

# What scripts/bench needs besides: whole-program timings read the X server directly.
SLYDRA_BENCH_PACKAGES=(
    libbenchmark-dev libx11-dev xvfb xauth
)

# How this run becomes root for apt-get: "self" when it is root, "sudo" when sudo can be used
# (it needs no password, or there is a terminal to type one), otherwise "none". A Debian machine
# installed with a root password has no sudo at all.
root_access() {
    if [ "$(id -u)" -eq 0 ]; then
        echo self
    elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
        echo sudo
    else
        echo none
    fi
}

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
    [ "${#missing[@]}" -gt 0 ] || return 0
    if [ "$(root_access)" = none ]; then
        {
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Installing them needs root, and there is no sudo that can be used here."
            echo "Run this, which asks for the root password, then run $0 again:"
            echo
            echo "    su -c 'apt-get update && apt-get install ${missing[*]}'"
            echo
        } >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [cmake options...]; SLYDRA_JOBS, where set, caps the build's jobs.
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$SLYDRA_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel ${SLYDRA_JOBS:-}
}

# copy_sources TARGET: the project's files, as a clone of it would hold them (tracked, and new
# files not ignored), copied into TARGET. Outside a git checkout (an unpacked source package),
# everything but the build folders, the packages and what a package build left in debian/.
copy_sources() {
    local target=$1
    mkdir -p "$target"
    if git -C "$SLYDRA_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # A file deleted but not yet committed is skipped, not an error.
        git -C "$SLYDRA_ROOT" ls-files -z --cached --others --exclude-standard |
            (cd "$SLYDRA_ROOT" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
            tar -xf - -C "$target"
    else
        tar -C "$SLYDRA_ROOT" --exclude='./build*' --exclude=./dist --exclude=./.git \
            --exclude='./obj-*' --exclude=./debian/.debhelper --exclude=./debian/slydra \
            --exclude=./debian/files --exclude='./debian/*.substvars' \
            --exclude='./debian/*.debhelper.log' --exclude=./debian/debhelper-build-stamp -cf - . |
            tar -xf - -C "$target"
    fi
}

# build_package WORK_DIR OUT_DIR: the Debian source and binary packages, built as Debian builds
# them: dpkg-buildpackage runs debian/rules, which builds with debhelper (hardened, Debian's
# compiler flags), strips the programs into a debug-symbols package, compresses the documents
# and reckons the dependencies. It works in a copy of the sources in WORK_DIR, since it writes
# beside the tree it builds, so neither the clone nor its parent folder is touched; the
# packages, the .dsc and the .changes land in OUT_DIR. SLYDRA_JOBS, where set, caps the jobs.
build_package() {
    local work=$1 out=$2
    local version tree
    version=$(dpkg-parsechangelog -l "$SLYDRA_ROOT/debian/changelog" -S Version)
    tree=$work/slydra-$version
    rm -rf "$work"
    copy_sources "$tree"
    (cd "$tree" && dpkg-buildpackage -us -uc "-j${SLYDRA_JOBS:-auto}")
    mkdir -p "$out"
    rm -f "$out"/slydra_* "$out"/slydra-dbgsym_*
    find "$work" -maxdepth 1 -type f -exec mv -t "$out" {} +
}

# The fuzz targets (fuzz/) and their seeds, built by clang in build-fuzz: only what they need.
SLYDRA_FUZZ_BUILD=$SLYDRA_ROOT/build-fuzz
SLYDRA_FUZZ_TARGETS=(tile picture)

build_fuzzers() {
    cmake -S "$SLYDRA_ROOT" -B "$SLYDRA_FUZZ_BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSLYDRA_WERROR=ON -DSLYDRA_FUZZ=ON
    cmake --build "$SLYDRA_FUZZ_BUILD" --parallel --target fuzz_tile fuzz_picture slydra-fuzz-seeds
    rm -rf "$SLYDRA_FUZZ_BUILD/seeds/picture"
    "$SLYDRA_FUZZ_BUILD/fuzz/slydra-fuzz-seeds" "$SLYDRA_FUZZ_BUILD/seeds/picture"
}

# fuzz_seeds TARGET: the folders a target starts from: the shipped tiles, or the pictures
# slydra-fuzz-seeds drew, and every input that once found a fault (fuzz/regressions/TARGET).
fuzz_seeds() {
    case $1 in
        tile) echo "$SLYDRA_ROOT/images/images" ;;
        picture) echo "$SLYDRA_FUZZ_BUILD/seeds/picture" ;;
        *)
            echo "no fuzz target '$1'; there are: ${SLYDRA_FUZZ_TARGETS[*]}" >&2
            return 2 ;;
    esac
    if [ -d "$SLYDRA_ROOT/fuzz/regressions/$1" ]; then
        echo "$SLYDRA_ROOT/fuzz/regressions/$1"
    fi
}

# The fuzzers' limits: an input that takes ten seconds or claims gigabytes is a fault of its own,
# and one that takes two seconds is named in the report.
SLYDRA_FUZZ_OPTIONS=(-timeout=10 -rss_limit_mb=3072 -report_slow_units=2)

# fuzz_options TARGET: the limits for TARGET, one a line: the picture target's inputs may be as
# large as a drawing or a JPEG of many scans made to stall its reader.
fuzz_options() {
    printf '%s\n' "${SLYDRA_FUZZ_OPTIONS[@]}"
    case $1 in
        picture) echo -max_len=1048576 ;;
    esac
}
