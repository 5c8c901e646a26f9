#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian source and binary packages as scripts/package does, for the package checks
# that follow:
#   build_deb.sh SOURCE_DIR WORK_DIR
# The packages land in WORK_DIR/out; the copy of the sources they were built from, with
# debhelper's build folder in it, stays in WORK_DIR/build for the checks.
set -euo pipefail

source_dir=$1 work=$2
# No package left from an earlier run: the checks then skip instead of checking an old one.
rm -rf "$work/out"
mkdir -p "$work"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools dpkg-buildpackage dpkg-parsechangelog dh dpkg-deb dpkg-shlibdeps
source "$source_dir/scripts/lib.sh"

# Two jobs: ctest runs other tests beside this one, and CI machines may have only two cores.
SLYDRA_JOBS=2 build_package "$work/build" "$work/out" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
ls "$work"/out
