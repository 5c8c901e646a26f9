# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the packaging checks; the functions that write files want $scratch set first. Every
# check runs to the end and counts its failures, so one run tells everything that is wrong.

failures=0

# require_tools TOOL...: the check is skipped, not failed, where one of them is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed"
            exit 77
        fi
    done
}
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect_keeps_running PROGRAM WHAT: the game started from PROGRAM runs until it is stopped.
expect_keeps_running() {
    local status
    set +e
    QT_QPA_PLATFORM=offscreen timeout 3 "$1" >"$scratch/game.out" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 124 ]; then
        cat "$scratch/game.out"
        fail "the $2 game exited with $status instead of running until stopped"
    fi
}

# finish WHAT: the check's verdict.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures problem(s) with the $1"
        exit 1
    fi
}

# package_file WORK_DIR: the one package build_deb.sh left in WORK_DIR/out. Where it built none
# because a tool was missing (it skipped), the check skips too.
package_file() {
    local debs=("$1"/out/slydra_*.deb)
    if [ ! -f "${debs[0]}" ]; then
        echo "no package was built in $1/out" >&2
        exit 77
    fi
    if [ "${#debs[@]}" -ne 1 ]; then
        echo "expected one package in $1/out, found: ${debs[*]}" >&2
        exit 1
    fi
    echo "${debs[0]}"
}
